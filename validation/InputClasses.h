#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "fpcontrol/Extended.h"

namespace trunc32 {

// One input of every class the reference tells apart, made from its bits: signed zeros, the ends
// of the subnormals, infinities, quiet and signalling NaNs with payloads at both ends, 2^31 and
// its neighbours of both signs, and for an extended the encodings the x87 loads specially or
// refuses (pseudo-denormals, unnormals, pseudo-NaNs, pseudo-infinities).
template <class T> struct SpecialValue {
    std::string_view name;   // "NaN (quiet, negative, payload 0x1)"
    T value;
};

// The type's special values, in the table's order.
template <class T> const std::vector<SpecialValue<T>>& SpecialValues();

} // namespace trunc32
