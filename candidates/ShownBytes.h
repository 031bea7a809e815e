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

// ShownBytes for a name (a file's, a folder's) in a message: each control character too, C0, DEL
// and the C1 controls' two bytes, written as \x1b and the like, so that no name reaches a
// terminal as a control sequence or breaks the message's line.
std::string ShownName(std::string_view bytes);

} // namespace trunc32
