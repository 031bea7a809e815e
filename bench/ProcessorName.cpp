#include "bench/ProcessorName.h"

#include <cpuid.h>

#include <array>
#include <cstring>

namespace trunc32 {

namespace {

// The brand string of leaves 0x80000002 to 0x80000004, without its padding; empty if absent.
std::string BrandString()
{
    if (__get_cpuid_max(0x80000000, nullptr) < 0x80000004)
        return {};
    std::array<unsigned, 12> words{};
    for (unsigned leaf = 0; leaf < 3; ++leaf)
        __get_cpuid(0x80000002 + leaf, &words[leaf * 4], &words[leaf * 4 + 1], &words[leaf * 4 + 2], &words[leaf * 4 + 3]);
    char text[sizeof words + 1] = {};
    std::memcpy(text, words.data(), sizeof words);
    std::string brand(text);
    brand.erase(0, brand.find_first_not_of(' '));
    brand.erase(brand.find_last_not_of(' ') + 1);
    return brand;
}

} // namespace

std::string ProcessorText()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    // The displayed family and model: the extended fields count only for families 6 and 15.
    const unsigned baseFamily = (eax >> 8) & 0xF;
    const unsigned family = baseFamily == 0xF ? baseFamily + ((eax >> 20) & 0xFF) : baseFamily;
    const unsigned model = baseFamily == 0x6 || baseFamily == 0xF ? (((eax >> 16) & 0xF) << 4) | ((eax >> 4) & 0xF) : (eax >> 4) & 0xF;
    return BrandString() + " (family " + std::to_string(family) + ", model " + std::to_string(model) + ")";
}

} // namespace trunc32
