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

bool WholeNumber(const std::string& text, int base, std::uint64_t& value)
{
    if (text.empty() || text.size() > 20)
        return false;
    std::size_t used = 0;
    try {
        value = std::stoull(text, &used, base);
    } catch (const std::exception&) {
        return false;
    }
    return used == text.size() && std::isalnum(static_cast<unsigned char>(text.front()));
}

std::optional<std::uint64_t> Decimal(const std::string& text)
{
    std::uint64_t value = 0;
    return WholeNumber(text, 10, value) ? std::optional(value) : std::nullopt;
}

// --exhaustive: every single pattern of the range.

std::optional<std::string> TakeRange(const std::string& value, WideRunSettings& settings)
{
    const auto colon = value.find(':');
    std::uint64_t first = 0, last = 0;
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
    char range[64];
    std::snprintf(range, sizeof range, "0x%08llX to 0x%08llX", static_cast<unsigned long long>(info.first),
        static_cast<unsigned long long>(info.last));
    // The candidates first: one judged elsewhere takes the run there, announced once, by its judge.
    const std::vector<NamedRoutine> candidates = run.candidates(InputType::Single);
    run.announce("Every single from " + std::string(range) + " against " + std::string(InputTypeRow<float>::ReferenceName));
    return ValidateSingles(candidates, info.first, info.last, run.options);
}

// --sample: drawn inputs of a double or an extended, and the edge values.

struct SampleRequest {
    InputType type;
    std::uint64_t count;
};

std::optional<SampleRequest> ParseSample(const std::string& value)
{
    const auto space = value.find(' ');
    const std::optional<InputType> type = InputTypeNamed(value.substr(0, space));
    if (space == std::string::npos || !type || *type == InputType::Single)
        return std::nullopt;
    const std::uint64_t count = Decimal(value.substr(space + 1)).value_or(0);
    if (count == 0 || count > MaxSampleCount)
        return std::nullopt;
    return SampleRequest{*type, count};
}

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
    settings.seed = seed;
    return std::nullopt;
}

std::vector<ValidationResult> RunSample(const WideRun& run, WideRunInfo& info)
{
    const SampleRequest request = *ParseSample(run.request.value);
    info.seed = run.request.settings.seed.value_or(static_cast<std::uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    info.sampleSize = request.count;
    info.edgeValues = EdgeInputCount(request.type);
    const NamedRoutine candidate = run.active(request.type);
    run.announce("Sample of " + std::to_string(request.count) + ' ' + std::string(WordOf(request.type)) + " inputs and "
        + std::to_string(info.edgeValues) + " edge values, seed " + std::to_string(info.seed));
    return ValidateSample(request.type, std::span(&candidate, 1), request.count, info.seed, run.options);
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
    const VectorFile cases(fileName, type ? InputTypeNamed(*type) : std::nullopt, [&] { run.note(shown + ": waiting for a writer"); });
    if (cases.Count() == 0)
        throw Exception(shown + ": no cases");
    info.file = fileName;
    const NamedRoutine candidate = run.active(cases.Type());
    run.announce("Vector file " + shown + ": " + std::to_string(cases.Count()) + ' ' + std::string(WordOf(cases.Type())) + " cases");
    return ValidateVectors(cases, std::span(&candidate, 1), run.options);
}

// Every mode's.

std::optional<std::string> TakeThreads(const std::string& value, WideRunSettings& settings)
{
    const std::optional<std::uint64_t> threads = Decimal(value);
    if (!threads || *threads < 1 || *threads > 1024)
        return "bad value '" + value + "' for --threads; accepted: a whole number from 1 to 1024";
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
constexpr std::array<WideSetting, 2> Shared{{
    {"threads", "n", {}, "Runs the wide checks on n threads (by default one per processor).", TakeThreads},
    {"max-disagreements", "n", {},
        "Stops a candidate's wide check under a setting once its n lowest inputs disagree (1000 by default; 0: never).", TakeMaximum},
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

std::span<const WideMode> ShippedWideModes() { return Shipped; }

Seam<std::span<const WideMode>()>& WideModeTableChoice() { return TableChoiceOf<WideMode, ShippedWideModes>(); }

std::span<const WideMode> WideModes() { return WideModeTableChoice().Current()(); }

std::span<const WideSetting> SharedWideSettings() { return Shared; }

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

} // namespace trunc32
