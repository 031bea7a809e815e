#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "candidates/InputTypes.h"
#include "fpcontrol/Extended.h"

namespace trunc32 {

// Vector files as the generator of conversions to int32 writes them: per line the input's bits,
// the 32-bit result and the exception flags, in hex, separated by spaces. Flag 10 is invalid.
struct VectorCase {
    std::uint64_t line;
    InputType type;
    std::uint64_t low;       // a single's or double's bits, an extended's significand
    std::uint16_t high;      // an extended's sign and exponent
    std::uint32_t result;
    bool invalid;
};

// The type an input field of this many hex digits holds (8, 16, 20).
std::optional<InputType> TypeOfInputWidth(std::size_t digits);

// The most a line may hold; anything longer is no line of a vector file.
inline constexpr std::size_t LongestVectorLine = 4096;

// The cases of the file (its name's bytes, "-" for standard input), the type from the width of its
// first input (or as given); every input must be of that width. Raises Exception naming the file
// and the line on a bad line, and naming the file and the reason when it cannot be read to its
// end (see InputFile). waiting: as for InputFile.
std::vector<VectorCase> ReadVectorFile(const std::string& fileName, std::optional<InputType> type = std::nullopt,
    std::function<void()> waiting = {});

inline Extended ExtendedOf(const VectorCase& c) { return MakeExtended(c.high, c.low); }

} // namespace trunc32
