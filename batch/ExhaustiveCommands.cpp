/*
 * Runs the wide validation commands of the batch: every single in a range, a seeded sample, or the
 * cases of a vector file. Before a run, JoinSampleCount, TakeWideOption and CheckWideStep turn the
 * command line's words into checked settings and step values. WideCommands::Takes is then offered
 * a step, picks the routines from the registry or the active cells, and passes them to the
 * validators with the options OptionsFor builds. Results are printed and kept in the shared
 * RunRecord, along with the error texts. A "single all" selection is remembered between steps, so
 * the order of steps matters.
 */
#include "batch/ExhaustiveCommands.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <optional>
#include <ostream>
#include <random>
#include <xmmintrin.h>

#include "batch/ArgumentText.h"
#include "benchmark/RunContext.h"
#include "candidates/CandidateRegistry.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "validation/wide/SampledInputs.h"
#include "validation/wide/VectorFiles.h"
#include "validation/wide/WideValidation.h"
#include "validation/wide/WorkerPool.h"

namespace trunc32 {

namespace {

using Kind = BatchStep::Kind;

// Succeeds only when the whole text is a number that fits 64 bits; value may have been written
// even when the answer is false. Base 16 also takes a 0x prefix, so "0xFF" and "FF" both give 255.
bool WholeNumber(const std::string& text, int base, std::uint64_t& value)
{
    // Twenty digits are enough for the largest 64-bit number in decimal, 18446744073709551615.
    if (text.empty() || text.size() > 20)
        return false;
    std::size_t used = 0;
    try {
        value = std::stoull(text, &used, base);
    } catch (const std::exception&) {
        return false;
    }
    // std::stoull skips leading blanks and accepts a sign, even wrapping "-1" to the largest
    // value, so the first character must be a letter or digit. Comparing the length used refuses
    // trailing text such as "12x".
    return used == text.size() && std::isalnum(static_cast<unsigned char>(text.front()));
}

// What a --sample value asks for, once parsed: never the single type, and a count of at least 1.
struct SampleRequest {
    InputType type;
    std::uint64_t count;
};

// Splits at the first space: "double 1000" gives the double type and 1000. Singles are refused
// here; --exhaustive is the command that covers them.
std::optional<SampleRequest> ParseSample(const std::string& value)
{
    const auto space = value.find(' ');
    std::uint64_t count = 0;
    const std::optional<InputType> type = InputTypeNamed(value.substr(0, space));
    // The missing space is tested first, since the later test takes the text from space + 1.
    if (space == std::string::npos || !type || *type == InputType::Single || !WholeNumber(value.substr(space + 1), 10, count) || count == 0)
        return std::nullopt;
    return SampleRequest{*type, count};
}

// The routine in the type's cell, named by its registry entry.
template <class T> NamedRoutine ActiveRoutine(const RoutineCells& cells)
{
    // The cell holds only a routine, so its name and contract are found by comparing it with the
    // registry's entries; if two entries share a routine, the first one names it. A routine found
    // in no entry still runs, under a general name and with NamedRoutine's default contract.
    const RoutineOf<T> routine = *cells.Of<T>();
    for (const Candidate& candidate : Candidates().Of(InputTypeRow<T>::Type))
        if (std::get<RoutineOf<T>>(candidate.routine) == routine)
            return {candidate.name, routine, candidate.contract};
    return {"the active " + std::string(InputTypeRow<T>::Word) + " candidate", routine};
}

// Turns a type known only at run time into the template argument ActiveRoutine needs.
NamedRoutine ActiveRoutineOf(const RoutineCells& cells, InputType type)
{
    return WithValueType(type, [&cells]<class T>() { return ActiveRoutine<T>(cells); });
}

// Rounds to the nearest second and writes minutes and seconds: 125.4 gives "2:05". Minutes are not
// carried into hours, so 3725 seconds gives "62:05".
std::string Duration(double seconds)
{
    const auto whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

// Per candidate and setting: the counts, then the first disagreements with their diagnosis.
void PrintResults(const std::vector<ValidationResult>& results, const char* whereWord, std::ostream& out, std::ostream& err)
{
    for (const ValidationResult& result : results) {
        out << result.candidate << ' ' << SettingName(result.setting) << ": " << result.valuesChecked << " inputs checked, ";
        // A routine that does not raise answers what the reference refuses; it does not refuse it.
        if (result.contractRaises)
            out << result.refused << " refused (the fault raised unmasked on " << result.faultPathsConfirmed << " of them), ";
        else
            out << result.refused << " refused by the reference, answered as contract " << result.contract << " says, ";
        if (result.refusalsByDesign != 0)
            out << result.refusalsByDesign << " refused at -2147483648 by the SSE routines' design, ";
        // Checking ended at the --max-disagreements limit, so the count is only a lower bound.
        if (result.stoppedAtMaximum)
            out << "at least ";
        out << result.disagreements << (result.disagreements == 1 ? " disagreement" : " disagreements");
        out << (result.stoppedAtMaximum ? " (stopped there, the rest unchecked)\n" : "\n");
        for (const Diagnosis& d : result.first) {
            out << "  " << whereWord;
            if (*whereWord == 'l')
                out << ' ' << d.where << ": ";
            else if (*whereWord == 'i')
                out << ' ' << d.where << ' ';
            out << d.inputBits << " (" << d.input << "): expected " << d.expected << ", got " << d.got << '\n';
        }
        // A result can carry an error beside its counts, so the counts above are printed in either
        // case.
        if (!result.error.empty())
            err << "trunc32bench-batch: " << result.candidate << ' ' << SettingName(result.setting) << ": " << result.error << '\n';
    }
    out.flush();
}

} // namespace

// Makes the two-word value of --sample one argument, so that a parser expecting one value per
// option can take it: "--sample", "double", "1000" become "--sample", "double 1000". In the form
// with an equals sign, "--sample=double", "1000" become the single word "--sample=double 1000".
// Other words pass through in their order.
std::vector<std::string> JoinSampleCount(const std::vector<std::string>& words)
{
    std::vector<std::string> joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A following word that starts with a dash is the next option, not a count. The words then
        // stay apart, and the value without a count is left for CheckWideStep to refuse.
        if ((word == "--sample" || word == "-sample") && i + 2 < words.size() && !words[i + 2].starts_with('-')) {
            joined.push_back(word);
            joined.push_back(words[i + 1] + ' ' + words[i + 2]);
            i += 2;
        } else if ((word.starts_with("--sample=") || word.starts_with("-sample=")) && i + 1 < words.size()
            && !words[i + 1].starts_with('-')) {
            joined.push_back(word + ' ' + words[i + 1]);
            i += 1;
        } else {
            joined.push_back(word);
        }
    }
    return joined;
}

// Returns the message for a bad value, or none. A setting is stored only after its value has
// passed, so a refused one leaves settings unchanged. A name not handled here also returns none,
// just as an accepted value does.
std::optional<std::string> TakeWideOption(const std::string& name, const std::string& value, WideRunSettings& settings)
{
    if (name == "range") {
        const auto colon = value.find(':');
        std::uint64_t first = 0, last = 0;
        // Both ends belong to the range and are read as hexadecimal with or without 0x: "0:FF"
        // stores 0 and 255. Checking last against 32 bits is enough, because first is not above
        // it.
        if (colon == std::string::npos || !WholeNumber(value.substr(0, colon), 16, first) || !WholeNumber(value.substr(colon + 1), 16, last)
            || first > last || last > 0xFFFFFFFF)
            return "bad value '" + value + "' for --range; accepted: FIRST:LAST, hex bit patterns up to FFFFFFFF, FIRST not above LAST";
        settings.first = first;
        settings.last = last;
    } else if (name == "threads") {
        std::uint64_t threads = 0;
        // Zero is refused because a stored 0 means that no number was given, which OptionsFor
        // replaces with the count of usable processors.
        if (!WholeNumber(value, 10, threads) || threads < 1 || threads > 1024)
            return "bad value '" + value + "' for --threads; accepted: a whole number from 1 to 1024";
        settings.threads = static_cast<unsigned>(threads);
    } else if (name == "max-disagreements") {
        std::uint64_t maximum = 0;
        if (!WholeNumber(value, 10, maximum))
            return "bad value '" + value + "' for --max-disagreements; accepted: a whole number, 0 for all";
        settings.maxDisagreements = maximum;
    } else if (name == "seed") {
        std::uint64_t seed = 0;
        if (!WholeNumber(value, 10, seed))
            return "bad value '" + value + "' for --seed; accepted: a whole number";
        settings.seed = seed;
    } else if (name == "type") {
        // Kept as text; Vectors looks the name up when it opens the file.
        settings.vectorType = value;
    }
    return std::nullopt;
}

// Has to pass before the step runs, because Sample uses ParseSample's result without testing it.
std::optional<std::string> CheckWideStep(const BatchStep& step)
{
    if (step.kind == Kind::Sample && !ParseSample(step.value))
        return "bad value '" + step.value + "' for --sample; accepted: double N or extended N, N a whole number from 1";
    return std::nullopt;
}

WideCommands::WideCommands(const WideRunSettings& settings, std::ostream& out, std::ostream& err, bool quiet, bool terminal,
    RoutineCells cells, RunRecord& record)
    : settings_(settings), out_(out), err_(err), quiet_(quiet), progress_(err, terminal), cells_(cells), record_(record)
{
    // More threads than processors give the same results; far more only cost memory.
    const unsigned most = 4 * UsableProcessors();
    // With 8 usable processors the limit is 32, so --threads 100 runs 32. An unset count of 0
    // never exceeds it.
    if (settings_.threads > most) {
        err_ << "trunc32bench-batch: --threads " << settings_.threads << " is more than 4 x the " << UsableProcessors()
             << " processors this run may use; running " << most << " threads\n";
        settings_.threads = most;
    }
}

// Built afresh for each command with just the current setting. The progress callback captures this
// object, so the options must not be used after it is gone.
WideOptions WideCommands::OptionsFor(const Setting& current)
{
    WideOptions options;
    options.settings = {current};
    options.threads = settings_.threads != 0 ? settings_.threads : static_cast<unsigned>(UsableProcessors());
    options.maxDisagreements = settings_.maxDisagreements;
    options.keepEvery = settings_.keepEvery;
    options.baseWord = Default8087CW;
    // Read when the command starts, so the validation is given the calling thread's SSE control
    // and status register as it stands then.
    options.mxcsr = _mm_getcsr();
    if (!quiet_)
        options.progress = [this](const NamedRoutine& candidate, const Setting& setting, const WideProgress& progress) {
            // Guards both divisions: an empty run counts as complete, and no time left is
            // estimated until a rate is known. With 250 of 1000 inputs done in 5 seconds, the line
            // shows 25.0%, 50 inputs/s and 0:15 left.
            const double fraction = progress.total == 0 ? 1.0 : static_cast<double>(progress.done) / static_cast<double>(progress.total);
            const double rate = progress.seconds > 0 ? static_cast<double>(progress.done) / progress.seconds : 0.0;
            const double left = rate > 0 ? static_cast<double>(progress.total - progress.done) / rate : 0.0;
            // Each candidate and setting ends its own line.
            const std::string subject = candidate.name + ' ' + SettingName(setting);
            if (subject != progressOf_)
                progress_.Finish();
            progressOf_ = subject;
            char round[48] = "";
            if (rounds_ > 1)
                std::snprintf(round, sizeof round, "round %d of %d, ", round_ + 1, rounds_);
            // snprintf cuts a longer line to fit, so a long candidate name can cost the end of the
            // text but not overrun the buffer.
            char text[200];
            std::snprintf(text, sizeof text, "%s%s %s: %.1f%%, %.0f inputs/s, %s left", round, candidate.name.c_str(),
                SettingName(setting).c_str(), 100.0 * fraction, rate, Duration(left).c_str());
            progress_.Show(text);
        };
    return options;
}

// Returns true when the step has been dealt with here, even if its command failed, since the
// failure is already reported through Error. False leaves the step to the caller.
bool WideCommands::Takes(const BatchStep& step, const Setting& current)
{
    if (step.kind != Kind::Single && step.kind != Kind::Exhaustive && step.kind != Kind::Sample && step.kind != Kind::Vectors)
        return false;
    // Running out of threads or memory ends the command with an error, not the program.
    try {
        switch (step.kind) {
        // Only "all" is taken here; a single candidate's name returns false, for the caller to
        // select it. Either way the flag is updated, so naming one candidate ends an earlier "all"
        // for the exhaustive steps that follow.
        case Kind::Single: allSingles_ = step.value == "all"; return allSingles_;
        case Kind::Exhaustive: Exhaustive(current); break;
        case Kind::Sample: Sample(step.value, current); break;
        default: Vectors(step.value, current); break;
        }
    } catch (const std::bad_alloc&) {
        Error(std::string("out of memory: ") + std::strerror(ENOMEM));
    } catch (const std::exception& error) {
        Error(ShownBytes(error.what()));
    }
    return true;
}

void WideCommands::Exhaustive(const Setting& current)
{
    // After "single all", the registry's single candidates go through one call together; otherwise
    // just the routine now in the cell is checked.
    std::vector<NamedRoutine> candidates;
    if (allSingles_)
        for (const Candidate& candidate : Candidates().Of(InputType::Single))
            candidates.push_back({candidate.name, candidate.routine, candidate.contract});
    else
        candidates.push_back(ActiveRoutine<float>(cells_));
    char range[64];
    std::snprintf(range, sizeof range, "0x%08llX to 0x%08llX", static_cast<unsigned long long>(settings_.first),
        static_cast<unsigned long long>(settings_.last));
    out_ << "Every single from " << range << " against " << InputTypeRow<float>::ReferenceName << '\n';
    const auto results = ValidateSingles(candidates, settings_.first, settings_.last, OptionsFor(current));
    // Ends the progress line before the results, whose errors go to the same stream.
    progress_.Finish();
    PrintResults(results, "", out_, err_);
    RoundValidation made;
    made.first = settings_.first;
    made.last = settings_.last;
    Keep(results, made);
}

void WideCommands::Sample(const std::string& value, const Setting& current)
{
    // Requires a value that CheckWideStep has accepted.
    const SampleRequest request = *ParseSample(value);
    // Without --seed the clock supplies one. The seed is printed and also kept with the results,
    // so the same sample can be drawn again by passing it to --seed.
    const std::uint64_t seed = settings_.seed.value_or(static_cast<std::uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    out_ << "Sample of " << request.count << ' ' << WordOf(request.type) << " inputs and " << EdgeInputCount()
         << " edge values, seed " << seed << '\n';
    const NamedRoutine candidate = ActiveRoutineOf(cells_, request.type);
    const auto results = ValidateSample(request.type, std::span(&candidate, 1), request.count, seed,
        OptionsFor(current));
    progress_.Finish();
    PrintResults(results, "input", out_, err_);
    RoundValidation made;
    made.seed = seed;
    Keep(results, made);
}

void WideCommands::Vectors(const std::string& fileName, const Setting& current)
{
    const std::string shown = fileName == "-" ? std::string("standard input") : ShownName(fileName);
    const auto waiting = [&] { err_ << "trunc32bench-batch: " << shown << ": waiting for a writer\n" << std::flush; };
    // Held in an optional so that the file can be opened inside the try block and still be used
    // after it.
    std::optional<VectorFile> cases;
    try {
        cases.emplace(fileName, settings_.vectorType ? InputTypeNamed(*settings_.vectorType) : std::nullopt, waiting);
    } catch (const Exception& error) {
        Error(ShownBytes(error.Message()));
        return;
    }
    // A file without cases is an error, so that a run that checked nothing does not look like a
    // pass.
    if (cases->Count() == 0) {
        Error(shown + ": no cases");
        return;
    }
    out_ << "Vector file " << shown << ": " << cases->Count() << ' ' << WordOf(cases->Type()) << " cases\n";
    // The file decides the type, and with it whose active routine is checked.
    const NamedRoutine candidate = ActiveRoutineOf(cells_, cases->Type());
    const auto results = ValidateVectors(*cases, std::span(&candidate, 1), OptionsFor(current));
    progress_.Finish();
    PrintResults(results, "line", out_, err_);
    RoundValidation made;
    made.file = fileName;
    Keep(results, made);
}

// Stores one entry per result. The caller's made holds only what its command alone knows: the
// range, the seed or the file name; the fields common to the commands are filled in here.
void WideCommands::Keep(const std::vector<ValidationResult>& results, const RoundValidation& made)
{
    for (const ValidationResult& result : results) {
        RoundValidation check = made;
        check.round = round_;
        // The same choice as in OptionsFor, so the record holds the number of threads asked of the
        // validator and not the 0 that stands for unset.
        check.threads = settings_.threads != 0 ? settings_.threads : static_cast<unsigned>(UsableProcessors());
        check.maxDisagreements = settings_.maxDisagreements;
        check.result = result;
        record_.validations.push_back(std::move(check));
    }
}

// The text is kept in the record as well as shown, so the failure outlives the message on err.
void WideCommands::Error(const std::string& text)
{
    err_ << "trunc32bench-batch: " << text << '\n';
    record_.errors.push_back(text);
}

} // namespace trunc32
