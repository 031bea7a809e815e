#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace trunc32 {

// A 64-bit digest of bytes given in any pieces: the same bytes give the same digest however they
// are cut. Not cryptographic: it tells one file's content, routine's code or run from another.
class ContentDigest {
public:
    void Add(const void* data, std::size_t size);
    void Add(std::string_view text) { Add(text.data(), text.size()); }
    // 16 hex digits, lower case.
    std::string Hex() const;

private:
    void Mix(std::uint64_t word);

    std::uint64_t state_ = 0x243F6A8885A308D3u;
    std::uint64_t length_ = 0;
    std::uint64_t pending_ = 0;   // the bytes of a word not yet whole, the first lowest
};

} // namespace trunc32
