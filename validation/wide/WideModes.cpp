/*
 * Runs the wide checks: every bit pattern in a range of singles, a seeded sample plus edge values,
 * or the cases of a vector file. A mode's row ties its name to its run function, its own settings
 * and, for the sample, a check of its value. A setting's row names a function that either stores
 * the value in WideRunSettings or returns the text that refuses it. Each run function then fills
 * WideRunInfo, cuts out its shard, fetches the candidates, announces the run and hands over to a
 * Validate function. The shard must be cut before the announcement, whose text reads it from the
 * info.
 */
#include "validation/wide/WideModes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "candidates/ShownBytes.h"
#include "fpcontrol/Exception.h"
#include "validation/wide/SampledInputs.h"
#include "validation/wide/VectorFiles.h"

namespace trunc32 {

namespace {

// Reads text as a whole number with nothing before or after it. On false, value may already have
// been overwritten: "12x" leaves 12 there.
bool WholeNumber(const std::string& text, int base, std::uint64_t& value)
{
    // 20 characters are enough for the largest 64-bit number in decimal, 18446744073709551615; a
    // 20-digit number above it makes stoull throw and is refused below.
    if (text.empty() || text.size() > 20)
        return false;
    std::size_t used = 0;
    try {
        value = std::stoull(text, &used, base);
    } catch (const std::exception&) {
        return false;
    }
    // stoull stops quietly at the first character it can't use and skips leading spaces and a
    // sign, even turning "-1" into a huge value. The length test refuses "12x"; the test of the
    // first character refuses " 12", "+12" and "-1". In base 16 a "0x" prefix still passes.
    return used == text.size() && std::isalnum(static_cast<unsigned char>(text.front()));
}

std::optional<std::uint64_t> Decimal(const std::string& text)
{
    std::uint64_t value = 0;
    return WholeNumber(text, 10, value) ? std::optional(value) : std::nullopt;
}

// More shards than a sample's chunks can ever be are no use; the bound keeps the arithmetic small.
constexpr std::uint64_t MostShards = std::uint64_t{1} << 20;

// A shard's part put in the options and the info; the whole run's, the info only.
ShardPart TakePart(const WideRun& run, std::uint64_t split, std::uint64_t total, std::uint64_t chunkSize, WideOptions& options,
    WideRunInfo& info)
{
    const std::optional<WideShard>& shard = run.request.settings.shard;
    const ShardPart part = shard ? PartOf(*shard, split, total, chunkSize) : ShardPart{0, total};
    if (shard) {
        info.shard = shard->index;
        info.shards = shard->count;
        info.shardFirst = part.begin;
        // The info's last index is inclusive while the part's end is exclusive. PartOf gives no
        // empty part, so the subtraction can't fall below the first index.
        info.shardLast = part.end - 1;
    }
    options.partBegin = part.begin;
    options.partEnd = part.end;
    return part;
}

// Zero shards marks a whole run, which adds nothing to the announcement. TakePart must have filled
// the info before this is called.
std::string ShardText(const WideRunInfo& info)
{
    return info.shards == 0 ? std::string() : ", shard " + std::to_string(info.shard) + " of " + std::to_string(info.shards);
}

// --exhaustive: every single pattern of the range.

std::optional<std::string> TakeRange(const std::string& value, WideRunSettings& settings)
{
    const auto colon = value.find(':');
    std::uint64_t first = 0, last = 0;
    // Both ends are inclusive, so 3F800000:3F8000FF is 256 patterns. The settings are written only
    // after every test has passed, so a refused value leaves them as they were.
    if (colon == std::string::npos || !WholeNumber(value.substr(0, colon), 16, first) || !WholeNumber(value.substr(colon + 1), 16, last)
        || first > last || last > 0xFFFFFFFF)
        return "bad value '" + value + "' for --range; accepted: FIRST:LAST, hex bit patterns up to FFFFFFFF, FIRST not above LAST";
    settings.first = first;
    settings.last = last;
    return std::nullopt;
}

std::vector<ValidationResult> RunExhaustive(const WideRun& run, WideRunInfo& info)
{
    info.first = run.request.settings.first;
    info.last = run.request.settings.last;
    // A shard walks its own patterns; its chunks are the whole run's, counted from the first.
    WideOptions options = run.options;
    // Counted in 64 bits, since the full range 0 to FFFFFFFF holds 2^32 patterns, one more than 32
    // bits can tell.
    const std::uint64_t total = info.last - info.first + 1;
    const ShardPart part = TakePart(run, total, total, WalkChunkPatterns, options, info);
    // The shard is already expressed by the narrowed first and last pattern passed to
    // ValidateSingles, so the part in the options is opened wide again; left in place, it would be
    // applied a second time.
    options.partBegin = 0;
    options.partEnd = UINT64_MAX;
    // TakePart counts from zero, but this mode reports bit patterns: index 0 of a range starting
    // at 3F800000 becomes 3F800000.
    if (info.shards != 0) {
        info.shardFirst += info.first;
        info.shardLast += info.first;
    }
    char range[64];
    std::snprintf(range, sizeof range, "0x%08llX to 0x%08llX", static_cast<unsigned long long>(info.first + part.begin),
        static_cast<unsigned long long>(info.first + part.end - 1));
    // The candidates first: one judged elsewhere takes the run there, announced once, by its judge.
    const std::vector<NamedRoutine> candidates = run.candidates(InputType::Single);
    run.announce("Every single from " + std::string(range) + " against " + std::string(InputTypeRow<float>::ReferenceName) + ShardText(info));
    return ValidateSingles(candidates, info.first + part.begin, info.first + part.end - 1, options);
}

// --sample: drawn inputs of a double or an extended, and the edge values.

struct SampleRequest {
    InputType type;
    std::uint64_t count;
};

std::optional<SampleRequest> ParseSample(const std::string& value)
{
    // Without a space the whole value is looked up as a type, and the test below then refuses it
    // before substr is given a position past npos.
    const auto space = value.find(' ');
    const std::optional<InputType> type = InputTypeNamed(value.substr(0, space));
    if (space == std::string::npos || !type || *type == InputType::Single)
        return std::nullopt;
    // Text that is no number becomes 0 and so is refused by the same test as a 0 that was typed.
    const std::uint64_t count = Decimal(value.substr(space + 1)).value_or(0);
    if (count == 0 || count > MaxSampleCount)
        return std::nullopt;
    return SampleRequest{*type, count};
}

// Parses only to find out whether the value is acceptable; RunSample parses it again for its
// contents.
std::optional<std::string> CheckSample(const std::string& value)
{
    if (!ParseSample(value))
        return "bad value '" + value + "' for --sample; accepted: double N or extended N, N a whole number from 1 to "
            + std::to_string(MaxSampleCount);
    return std::nullopt;
}

std::optional<std::string> TakeSeed(const std::string& value, WideRunSettings& settings)
{
    const std::optional<std::uint64_t> seed = Decimal(value);
    if (!seed)
        return "bad value '" + value + "' for --seed; accepted: a whole number";
    // Kept as an optional, so that a given seed of 0 stays distinct from no seed, for which
    // RunSample asks the clock.
    settings.seed = seed;
    return std::nullopt;
}

std::vector<ValidationResult> RunSample(const WideRun& run, WideRunInfo& info)
{
    // Dereferenced without a test: the value must have passed CheckSample, which the mode's row
    // names for this.
    const SampleRequest request = *ParseSample(run.request.value);
    // The seed goes into the info first, and both the announcement and the draw take it from
    // there, so a run seeded by the clock can be repeated from what it printed.
    info.seed = run.request.settings.seed.value_or(static_cast<std::uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    info.sampleSize = request.count;
    info.edgeValues = EdgeInputCount(request.type);
    // A shard draws the whole run's sequence and checks its indices; the edge values are the last shard's.
    WideOptions options = run.options;
    // The edge values take the indices after the drawn ones, from request.count on. Only the drawn
    // count is split into chunks, while the total includes the edge values, which is how they fall
    // to the last shard.
    TakePart(run, request.count, request.count + info.edgeValues, ListChunkInputs, options, info);
    // The candidate first: one judged elsewhere takes the run there, announced once, by its judge.
    const NamedRoutine candidate = run.active(request.type);
    run.announce("Sample of " + std::to_string(request.count) + ' ' + std::string(WordOf(request.type)) + " inputs and "
        + std::to_string(info.edgeValues) + " edge values, seed " + std::to_string(info.seed) + ShardText(info));
    return ValidateSample(request.type, std::span(&candidate, 1), request.count, info.seed, options);
}

// --vectors: every case of a vector file.

std::optional<std::string> TakeVectorType(const std::string& value, WideRunSettings& settings)
{
    settings.vectorType = value;
    return std::nullopt;
}

std::vector<ValidationResult> RunVectors(const WideRun& run, WideRunInfo& info)
{
    const std::string& fileName = run.request.value;
    const std::string shown = fileName == "-" ? std::string("standard input") : ShownName(fileName);
    const std::optional<std::string>& type = run.request.settings.vectorType;
    // The constructor reads and checks the file to its end, so a bad line raises before anything
    // is announced. Without a given type, the width of the first input decides it.
    const VectorFile cases(fileName, type ? InputTypeNamed(*type) : std::nullopt, [&] { run.note(shown + ": waiting for a writer"); });
    // Must come before Type() is used, which means nothing for a file without cases.
    if (cases.Count() == 0)
        throw Exception(shown + ": no cases");
    info.file = fileName;
    info.fileDigest = cases.Digest();
    WideOptions options = run.options;
    TakePart(run, cases.Count(), cases.Count(), ListChunkInputs, options, info);
    const NamedRoutine candidate = run.active(cases.Type());
    run.announce("Vector file " + shown + ": " + std::to_string(cases.Count()) + ' ' + std::string(WordOf(cases.Type())) + " cases"
        + ShardText(info));
    return ValidateVectors(cases, std::span(&candidate, 1), options);
}

// Every mode's.

std::optional<std::string> TakeShard(const std::string& value, WideRunSettings& settings)
{
    // K counts from 1, so 1/4 is the first of four. Whether the run has enough chunks for N shards
    // is not known yet; PartOf decides that once the inputs are counted.
    const auto slash = value.find('/');
    const std::optional<std::uint64_t> index = slash == std::string::npos ? std::nullopt : Decimal(value.substr(0, slash));
    const std::optional<std::uint64_t> count = slash == std::string::npos ? std::nullopt : Decimal(value.substr(slash + 1));
    if (!index || !count || *index < 1 || *index > *count || *count > MostShards)
        return "bad value '" + value + "' for --shard; accepted: K/N, whole numbers with 1 <= K <= N <= " + std::to_string(MostShards);
    settings.shard = WideShard{*index, *count};
    return std::nullopt;
}

std::optional<std::string> TakeThreads(const std::string& value, WideRunSettings& settings)
{
    const std::optional<std::uint64_t> threads = Decimal(value);
    if (!threads || *threads < 1 || *threads > 1024)
        return "bad value '" + value + "' for --threads; accepted: a whole number from 1 to 1024";
    // The bounds were tested on the 64-bit value, so the narrowing loses nothing.
    settings.threads = static_cast<unsigned>(*threads);
    return std::nullopt;
}

std::optional<std::string> TakeMaximum(const std::string& value, WideRunSettings& settings)
{
    const std::optional<std::uint64_t> maximum = Decimal(value);
    if (!maximum)
        return "bad value '" + value + "' for --max-disagreements; accepted: a whole number, 0 for all";
    settings.maxDisagreements = *maximum;
    return std::nullopt;
}

// The order matters: TakeRefusals and RefusalJudgingName both take the first word for Every and
// the second for Sampled.
constexpr std::array<std::string_view, 2> RefusalWords{"every", "sampled"};

std::optional<std::string> TakeRefusals(const std::string& value, WideRunSettings& settings)
{
    if (value != RefusalWords[0] && value != RefusalWords[1])
        return "bad value '" + value + "' for --refusals; accepted: every, sampled";
    settings.refusals = value == RefusalWords[0] ? RefusalJudging::Every : RefusalJudging::Sampled;
    return std::nullopt;
}

constexpr std::array<std::string_view, 1> SingleWord{"single"};
constexpr std::array<std::string_view, 3> TypeWords{"extended", "double", "single"};

constexpr std::array<WideSetting, 1> RangeSetting{{
    {"range", "first:last", {}, "Limits --exhaustive to the bit patterns first to last, in hex.", TakeRange},
}};
constexpr std::array<WideSetting, 1> SeedSetting{{
    {"seed", "s", {}, "The seed of --sample (by default from the clock; printed either way).", TakeSeed},
}};
constexpr std::array<WideSetting, 1> TypeSetting{{
    {"type", "type", TypeWords, "The input type of the --vectors file, instead of its inputs' width.", TakeVectorType},
}};
// The shard text spells out the chunk sizes, so a change to WalkChunkPatterns or ListChunkInputs
// has to be made there as well.
constexpr std::array<WideSetting, 4> Shared{{
    {"threads", "n", {}, "Runs the wide checks on n threads (by default one per processor).", TakeThreads},
    {"max-disagreements", "n", {},
        "Stops a candidate's wide check under a setting once its n lowest inputs disagree (1000 by default; 0: never).", TakeMaximum},
    {"shard", "k/n", {},
        "Checks only the kth of n parts of the wide checks' inputs (whole chunks: 2^20 patterns, 2^16 drawn inputs or cases; a "
        "sample's edge values in the last part), for --merge to join the n documents; a sample's shards need --seed. Each shard "
        "stops at --max-disagreements on its own.", TakeShard},
    {"refusals", "how", RefusalWords,
        "How the wide checks judge refused inputs: every (the default), each by its own call and flag; sampled, one in 256 so "
        "and the rest by their value, faster where a refusal raises the x87 flag.",
        TakeRefusals},
}};

const std::array<WideMode, 3> Shipped{{
    {"exhaustive", ValidationMode::Exhaustive, "type", SingleWord,
        "Checks the active Single candidate (every one after --single all) against the reference on every bit pattern.", 1, false,
        nullptr, RangeSetting, WidePlace::Range, WideWhere::Bits, RunExhaustive},
    {"sample", ValidationMode::Sample, "type n", {},
        "Checks n drawn inputs of the active double or extended candidate, and every value near the edges.", 2, false, CheckSample,
        SeedSetting, WidePlace::Seed, WideWhere::Input, RunSample},
    {"vectors", ValidationMode::Vectors, "file", {},
        "Checks the active candidate of the file's input type against a vector file (- is standard input, which like a FIFO is read "
        "up to 64 MiB).", 1, true, nullptr, TypeSetting, WidePlace::File, WideWhere::Line, RunVectors},
}};

} // namespace

// Part of the indices [0, total) for one shard, cut at whole chunks of the first split indices;
// whatever lies from split to total goes to the last shard. With split 10, total 13, chunks of 4
// and two shards there are 3 chunks: the first shard gets [0, 4), the second [4, 13).
ShardPart PartOf(const WideShard& shard, std::uint64_t split, std::uint64_t total, std::uint64_t chunkSize)
{
    const std::uint64_t chunks = (split + chunkSize - 1) / chunkSize;
    // At least one chunk per shard keeps every part non-empty.
    if (chunks < shard.count)
        throw Exception("--shard " + std::to_string(shard.index) + '/' + std::to_string(shard.count) + ": the run's inputs make "
            + std::to_string(chunks) + (chunks == 1 ? " chunk" : " chunks") + " of " + std::to_string(chunkSize) + ", too few for "
            + std::to_string(shard.count) + " shards");
    // One shard's end and the next one's start come from the same formula, so the parts meet
    // without gap or overlap. Multiplying before dividing spreads the remainder: 11 chunks over 4
    // shards give 2, 3, 3 and 3, where dividing first would leave 5 to the last.
    const auto boundary = [&](std::uint64_t k) { return k == shard.count ? total : std::min(split, chunkSize * (k * chunks / shard.count)); };
    return {boundary(shard.index - 1), boundary(shard.index)};
}

std::span<const WideMode> ShippedWideModes() { return Shipped; }

Seam<std::span<const WideMode>()>& WideModeTableChoice() { return TableChoiceOf<WideMode, ShippedWideModes>(); }

// Goes through the choice rather than straight to Shipped, so callers see whichever table is
// currently chosen. The first call fetches the function, the second runs it.
std::span<const WideMode> WideModes() { return WideModeTableChoice().Current()(); }

std::span<const WideSetting> SharedWideSettings() { return Shared; }

// The row recorded in the result wins; otherwise its mode is looked up among the shipped rows, not
// in the chosen table. Null means that no row matches, which ModeName shows as "suite".
const WideMode* WideModeOf(const ValidationResult& result)
{
    if (result.wide.mode)
        return result.wide.mode;
    const auto row = std::find_if(Shipped.begin(), Shipped.end(), [&](const WideMode& m) { return m.mode == result.mode; });
    return row == Shipped.end() ? nullptr : &*row;
}

std::string_view ModeName(const ValidationResult& result)
{
    const WideMode* mode = WideModeOf(result);
    return mode ? mode->name : "suite";
}

std::string_view RefusalJudgingName(RefusalJudging refusals) { return RefusalWords[refusals == RefusalJudging::Every ? 0 : 1]; }

} // namespace trunc32
