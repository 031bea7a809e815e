/*
 * Replaces one two-bit field and keeps the others; an argument above 3 would set neighbouring
 * bits.
 */
#include "fpcontrol/ControlWord.h"

namespace trunc32 {

void SetPrecisionMode(std::uint16_t pc)
{
    Set8087CW(static_cast<std::uint16_t>((Get8087CW() & 0xFCFF) | (pc << 8)));
}

void SetRoundMode(std::uint16_t rc)
{
    Set8087CW(static_cast<std::uint16_t>((Get8087CW() & 0xF3FF) | (rc << 10)));
}

} // namespace trunc32
