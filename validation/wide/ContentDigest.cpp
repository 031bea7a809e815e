/*
 * Folds bytes into a 64-bit state one eight-byte word at a time, carrying an incomplete word from
 * one Add to the next.
 */
#include "validation/wide/ContentDigest.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace trunc32 {

namespace {

// SplitMix64's finaliser.
std::uint64_t Finalised(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

} // namespace

void ContentDigest::Mix(std::uint64_t word) { state_ = std::rotl((state_ ^ word) * 0x9E3779B97F4A7C15u, 27) * 0xD1B54A32D192ED03u; }

void ContentDigest::Add(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    // Bytes one at a time until the word in hand is whole, then whole words.
    for (; i < size && length_ % 8 != 0; ++i, ++length_) {
        // With length_ at 10, the byte is third in its word and shifts by 16 bits.
        pending_ |= std::uint64_t{bytes[i]} << (8 * (length_ % 8));
        if (length_ % 8 == 7) {
            Mix(pending_);
            pending_ = 0;
        }
    }
    // Either pending_ is 0 here or no input is left; on little-endian x86 the copy gives the same
    // word as the shifts above.
    for (; i + 8 <= size; i += 8, length_ += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        Mix(word);
    }
    // At most seven bytes remain: 3 bytes, then 7, complete one word and leave 2 pending.
    for (; i < size; ++i, ++length_)
        pending_ |= std::uint64_t{bytes[i]} << (8 * (length_ % 8));
}

std::string ContentDigest::Hex() const
{
    // Changes no member, so Add may continue afterwards.
    const std::uint64_t digest = Finalised(state_ ^ Finalised(pending_ + length_));
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

} // namespace trunc32
