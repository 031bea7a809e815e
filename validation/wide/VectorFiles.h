#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "candidates/InputTypes.h"
#include "fpcontrol/Extended.h"
#include "validation/Diagnosis.h"

namespace trunc32 {

// Vector files as the generator of conversions to int32 writes them: per line the input's bits,
// the 32-bit result and the exception flags, in hex, separated by spaces. Flag 10 is invalid.
// A line whose first word starts with '#' is a comment.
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

// How many cases a chunk of a vector file holds: the unit its cases are read again in.
inline constexpr std::uint64_t VectorChunkCases = std::uint64_t{1} << 16;

// A vector file checked line by line to its end, holding where each chunk of cases begins
// rather than the cases: they are read again, chunk by chunk, for each run over them. A stream
// (standard input from a pipe, a FIFO) cannot be read twice and is held as text, within the
// limit InputFile sets for it.
class VectorFile {
public:
    // Reads fileName (its bytes, "-" for standard input) through InputFile; the type from the
    // width of its first input (or as given), every input of that width. Raises Exception naming
    // the file and the line on a bad line, and naming the file and the reason when it cannot be
    // read to its end. waiting: as for InputFile.
    explicit VectorFile(const std::string& fileName, std::optional<InputType> type = std::nullopt,
        std::function<void()> waiting = {});

    const std::string& Name() const { return name_; }
    // The type of the cases; meaningless when there are none.
    InputType Type() const { return type_; }
    std::uint64_t Count() const { return count_; }
    // The digest of the bytes read (ContentDigest's).
    const std::string& Digest() const { return digest_; }

    // The cases of one chunk, read from its text as they are taken: a run checks each few as
    // they come instead of holding the chunk's cases.
    class ChunkCases {
    public:
        // The next cases, most at most, into out: how many, 0 at the chunk's end. Raises on a bad
        // line and when the file no longer holds what it held when it was checked.
        std::size_t Take(VectorCase* out, std::size_t most);
        // How many the chunk holds.
        std::uint64_t Expected() const { return expected_; }
        // Raises unless every case was taken and nothing follows them.
        void End();

    private:
        friend class VectorFile;
        std::string owned_;            // the chunk's bytes and ReadSlack more, but for a stream's
        std::string_view held_;        // a stream's chunk in the text held
        std::size_t size_ = 0;
        std::size_t start_ = 0;
        std::size_t plain_ = 0;        // the last line's length when it was a plain one
        std::uint64_t line_ = 0;
        std::uint64_t count_ = 0;
        std::uint64_t expected_ = 0;
        InputType type_ = InputType::Single;
        const std::string* name_ = nullptr;
    };

    // One pass over the cases, a chunk at a time; several threads may take chunks, each once.
    class Pass {
    public:
        // From chunk firstChunk on: a shard's pass skips the bytes before its part.
        explicit Pass(const VectorFile& file, std::uint64_t firstChunk = 0);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

        // The cases of chunk k, VectorChunkCases of them (the last may hold fewer). Raises when
        // the file no longer holds what it held when it was checked.
        std::vector<VectorCase> Chunk(std::uint64_t k);
        // The same, to be taken a few at a time.
        ChunkCases Cases(std::uint64_t k);

    private:
        struct State;
        const VectorFile& file_;
        std::unique_ptr<State> state_;
        std::uint64_t firstChunk_ = 0;
    };

private:
    struct ChunkStart {
        std::uint64_t offset;   // of the chunk's first line
        std::uint64_t line;     // its number
    };

    std::string name_;
    std::string reopened_;            // the name a regular file is read again by
    InputType type_ = InputType::Single;
    std::uint64_t count_ = 0;
    std::uint64_t bytes_ = 0;
    std::vector<ChunkStart> chunks_;  // one per VectorChunkCases cases
    std::string text_;                // a stream's bytes; empty for a regular file
    std::string digest_;
    bool held_ = false;
};

// Every case of the file in memory, for the few callers that want them all at once.
std::vector<VectorCase> ReadVectorFile(const std::string& fileName, std::optional<InputType> type = std::nullopt,
    std::function<void()> waiting = {});

// A disagreement's input and what it should give as a line of a vector file ("449A522B 000004D2 00",
// a refusal as the invalid flag with the indefinite); none for a diagnosis with no input's bits.
std::optional<std::string> VectorLineOf(const Diagnosis& d);

inline Extended ExtendedOf(const VectorCase& c) { return MakeExtended(c.high, c.low); }

} // namespace trunc32
