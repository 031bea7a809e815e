#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trunc32 {

// The length of the valid UTF-8 sequence that starts at bytes[i], or 0.
std::size_t ValidSequenceLength(std::string_view bytes, std::size_t i);

// Words for a message: the UTF-8 as it is, and each byte that is not part of valid UTF-8 written
// as \xff, so that the user sees the bytes typed.
std::string ShownBytes(std::string_view bytes);

} // namespace trunc32
