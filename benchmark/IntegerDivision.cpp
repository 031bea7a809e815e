/*
 * Tests for the two operand pairs on which x86 signed division faults before dividing, so that
 * each surfaces as a catchable Exception.
 */
#include "benchmark/IntegerDivision.h"

#include <limits>

#include "fpcontrol/Exception.h"

namespace trunc32 {

std::int32_t Int32Div(std::int32_t dividend, std::int32_t divisor)
{
    if (divisor == 0)
        throw Exception("Division by zero");
    if (dividend == std::numeric_limits<std::int32_t>::min() && divisor == -1)
        throw Exception("Integer overflow");
    return dividend / divisor;
}

} // namespace trunc32
