// The sampled and vector modes on one thread against independent bare loops of the same calls
// with the same per-call verdict (the candidate inside a calling-convention frame, the reference
// or the file's expectation, a refusal judged by its own call, MXCSR and the tag word every 256
// calls), for each type. Also: the sample's generator alone against its checks, reading a vector
// file alone, and the most memory a vector run holds for a file and one eight times as long.
// The machine is shared: each figure is the median of alternating runs.
//
//   list_modes_bench [--runs N] [--inputs N] [--all] [--only sample|vectors]
//   --all times every candidate, not only the first of each type; --only times one mode.

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ProcessorName.h"
#include "benchmark/Statistics.h"
#include "candidates/CandidateRegistry.h"
#include "candidates/IntegerOverflow.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/FaultRecovery.h"
#include "validation/wide/SampledInputs.h"
#include "validation/wide/VectorFiles.h"
#include "validation/wide/WideValidation.h"

using namespace trunc32;

namespace {

// The bare call routines fill this through a pointer. Check passes it uninitialised and then reads
// result, status and broken, so a call has to store all three. The unused half-word puts broken at
// offset 8.
struct BareOutcome {
    std::int32_t result;
    std::uint16_t status;
    std::uint16_t unused;
    std::uint32_t broken;
};

} // namespace

extern "C" {
// C linkage allows no overloading, so each input type has its own symbol; the BareCall and
// BareReference overloads below give templates one name again.
void BareCallExtended(TTrunc32ExtendedFunction candidate, const Extended* x, BareOutcome* out);
void BareCallDouble(TTrunc32DoubleFunction candidate, const double* x, BareOutcome* out);
void BareCallSingle(TTrunc32SingleFunction candidate, const float* x, BareOutcome* out);
// The result is 64 bits wide so that callers can see a value that does not fit in 32 bits, by
// comparing it with its own narrowed copy.
std::int64_t BareReferenceExtended(const Extended* x, std::uint16_t* status);
std::int64_t BareReferenceDouble(const double* x, std::uint16_t* status);
std::int64_t BareReferenceSingle(const float* x, std::uint16_t* status);
int BareStateKept(std::uint32_t mxcsr);
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr Setting Nearest{2, 0};   // Extended, to nearest
constexpr std::uint32_t Mxcsr = 0x1F80;
// The engine's sample, the bare loop's sample and the vector files all use this one seed; with
// different seeds the tallies could not be compared.
constexpr std::uint64_t Seed = 20260501;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Setting bit 0 masks the x87 invalid-operation exception, so an invalid conversion leaves a flag
// in the status word, where Check looks for it, instead of trapping.
std::uint16_t MaskedWord() { return static_cast<std::uint16_t>(SettingWord(Default8087CW, Nearest) | 0x0001); }

// One thread is only the default: the memory figures pass their own count. Setting, base word and
// MXCSR are the ones the bare loops run under, so both sides work in the same state.
WideOptions OnOneThread(unsigned threads = 1)
{
    WideOptions options;
    options.settings = {Nearest};
    options.threads = threads;
    options.baseWord = Default8087CW;
    options.mxcsr = Mxcsr;
    return options;
}

void BareCall(TTrunc32ExtendedFunction c, const Extended& x, BareOutcome* out) { BareCallExtended(c, &x, out); }
void BareCall(TTrunc32DoubleFunction c, const double& x, BareOutcome* out) { BareCallDouble(c, &x, out); }
void BareCall(TTrunc32SingleFunction c, const float& x, BareOutcome* out) { BareCallSingle(c, &x, out); }
std::int64_t BareReference(const Extended& x, std::uint16_t* status) { return BareReferenceExtended(&x, status); }
std::int64_t BareReference(const double& x, std::uint16_t* status) { return BareReferenceDouble(&x, status); }
std::int64_t BareReference(const float& x, std::uint16_t* status) { return BareReferenceSingle(&x, status); }

// What the yardstick counted, to set beside the engine's result.
struct Tally {
    std::uint64_t checked = 0, refused = 0, byDesign = 0, disagreements = 0;

    // Equal counts show that both sides made the same number of checks and reached the same
    // totals, without which the ratio of their times would mean little.
    bool SameAs(const ValidationResult& r) const
    {
        return checked == r.valuesChecked && refused == r.refused && byDesign == r.refusalsByDesign && disagreements == r.disagreements;
    }
};

// The verdict: a refusal is the call's own invalid flag or a note of the thrower; the thrower's
// refusal of -2^31 is by design.
struct Bare {
    // The control word to load again after a call or a state check finds the thread's state
    // changed.
    std::uint16_t word;
    // Points at a running count of the thrower's notes. Check compares it before and after a call,
    // so it never needs resetting.
    const std::uint64_t* noted;
    Tally tally;
    std::uint64_t sinceState = 0;

    // Judges one call and files it under exactly one outcome. A broken frame comes first, since
    // nothing else from such a call can be relied on; then inputs that must be refused; then
    // refusals nobody asked for; and last the plain comparison of results.
    template <class T, class Routine> void Check(Routine candidate, const T& x, bool mustRefuse, std::int32_t expected)
    {
        const std::uint64_t notesBefore = *noted;
        BareOutcome got;
        BareCall(candidate, x, &got);
        // The local hides the member of the same name, hence this-> for the pointer. Any change in
        // the count during the call means the candidate refused by throwing.
        const bool noted = *this->noted != notesBefore;
        const bool refused = noted || (got.status & 1) != 0;
        ++tally.checked;
        if (got.broken != 0) {
            ++tally.disagreements;
            // Reloading the state keeps one bad call from spoiling the verdicts of those after it.
            LoadThreadControl(word, Mxcsr);
        } else if (mustRefuse) {
            // The bool adds 0 or 1: a refusal raises refused, and a missing one raises
            // disagreements.
            tally.refused += refused;
            tally.disagreements += !refused;
        } else if (refused) {
            // Needs both the thrower's note and an expected result of -2147483648. If only the
            // invalid flag was raised for that same value, the call counts as a disagreement.
            const bool byDesign = noted && expected == INT32_MIN;
            tally.byDesign += byDesign;
            tally.disagreements += !byDesign;
        } else {
            tally.disagreements += got.result != expected;
        }
        // Checking the state on every call would weigh on the time measured. A file of 1,000,000
        // lines gets 3,906 of these checks, and a changed state adds one disagreement for its
        // whole block of 256.
        if (++sinceState == 256) {
            sinceState = 0;
            if (!BareStateKept(Mxcsr)) {
                ++tally.disagreements;
                LoadThreadControl(word, Mxcsr);
            }
        }
    }
};

// A loop under the masked word with the thrower's refusals noted, as on a worker.
template <class Loop> auto UnderMaskedWord(Loop loop)
{
    // Saves the caller's control word, which is loaded back once the loop is done.
    const std::uint16_t before = Get8087CW();
    LoadThreadControl(MaskedWord(), Mxcsr);
    // Declared outside the inner block so that it outlives recovery and record, which must end
    // before the old word returns. The loop therefore has to return a value of a
    // default-constructible type, not void.
    decltype(loop(std::declval<Bare&>())) result;
    {
        const ThreadRecoveryWord recovery(MaskedWord());
        const RecordIntegerOverflows record;
        // Takes the word back from the processor after loading it, so a later reload restores what
        // the thread really held.
        Bare bare{Get8087CW(), RecordIntegerOverflows::Count(), {}, 0};
        result = loop(bare);
    }
    LoadThreadControl(before, Mxcsr);
    return result;
}

// The index may run past count, up to count plus the type's edge inputs. Everything but Extended
// takes the double branch, which is why TypeFigures leaves out the sample for float.
template <class T> T Sampled(std::uint64_t count, std::uint64_t i)
{
    if constexpr (std::is_same_v<T, Extended>)
        return SampledExtended(Seed, count, i);
    else
        return SampledDouble(Seed, count, i);
}

template <class T> Tally BareSample(RoutineOf<T> candidate, std::uint64_t count)
{
    return UnderMaskedWord([&](Bare& bare) {
        const std::uint64_t total = count + EdgeInputCount(InputTypeRow<T>::Type);
        for (std::uint64_t i = 0; i < total; ++i) {
            const T x = Sampled<T>(count, i);
            std::uint16_t status;
            const std::int64_t r = BareReference(x, &status);
            // Refusal is due when the reference raised the invalid flag or its value does not
            // survive narrowing. For 2147483648 the cast gives -2147483648, which differs, so it
            // must be refused; -2147483648 itself comes through unchanged and is an ordinary
            // result.
            const bool refuse = (status & 1) != 0 || r != static_cast<std::int32_t>(r);
            bare.Check(candidate, x, refuse, static_cast<std::int32_t>(r));
        }
        return bare.tally;
    });
}

// Runs the same indexes as BareSample with the check left out, so its time can be set against the
// engine's per input.
template <class T> double GeneratorAlone(std::uint64_t count)
{
    const auto start = Clock::now();
    std::uint64_t sum = 0;
    for (std::uint64_t i = 0; i < count + EdgeInputCount(InputTypeRow<T>::Type); ++i) {
        const T x = Sampled<T>(count, i);
        // Both fields go into the sum, so neither half of the value can be optimised away.
        if constexpr (std::is_same_v<T, Extended>)
            sum += x.significand ^ x.signExponent;
        else
            sum += std::bit_cast<std::uint64_t>(x);
    }
    const double seconds = Seconds(start);
    std::printf("%s", sum == 42 ? " " : "");   // keeps the sum
    return seconds;
}

// The hex value of text [at, at + digits), the file being well formed: a letter has bit 6 set.
std::uint64_t Hex(const char* at, std::size_t digits)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const auto c = static_cast<std::uint64_t>(static_cast<unsigned char>(at[i]));
        // 'A' is 0x41: its low four bits give 1, bit 6 adds 9, making 10; 'a' (0x61) gives the
        // same. '7' is 0x37 with bit 6 clear, so it stays 7.
        value = (value << 4) | ((c & 0xF) + 9 * ((c >> 6) & 1));
    }
    return value;
}

// Reads the file in large blocks with read(2) and checks each line as it comes.
template <class T> Tally BareVectors(RoutineOf<T> candidate, const std::string& name)
{
    return UnderMaskedWord([&](Bare& bare) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        // Also holds the unfinished line carried over between reads, so it must be longer than any
        // line: with no room left, read would be asked for 0 bytes and the loop would end.
        std::vector<char> buffer(1 << 20);
        std::size_t have = 0;
        for (;;) {
            // A file that did not open acts like an empty one; VectorFigures then notices that the
            // tally lacks the expected number of lines.
            const ssize_t got = fd < 0 ? 0 : ::read(fd, buffer.data() + have, buffer.size() - have);
            if (got <= 0)
                break;
            have += static_cast<std::size_t>(got);
            std::size_t start = 0;
            // Takes complete lines only; whatever follows the last newline waits for the next
            // read.
            while (const void* feedAt = std::memchr(buffer.data() + start, '\n', have - start)) {
                const char* line = buffer.data() + start;
                const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(feedAt) - line);
                const char* space = static_cast<const char*>(std::memchr(line, ' ', length));
                const std::size_t digits = static_cast<std::size_t>(space - line);
                // After the input and a space come 8 result digits, another space, then the flags
                // up to the end of the line. The flags therefore start at space + 10, and their
                // bit 0x10 marks an input to refuse.
                const auto result = static_cast<std::int32_t>(Hex(space + 1, 8));
                const bool invalid = (Hex(space + 10, static_cast<std::size_t>(line + length - (space + 10))) & 0x10) != 0;
                // An extended input has 20 digits, too many for one 64-bit value, so it is read as
                // 4 digits of sign and exponent and 16 of significand.
                T x;
                if constexpr (std::is_same_v<T, Extended>)
                    x = MakeExtended(static_cast<std::uint16_t>(Hex(line, 4)), Hex(line + 4, 16));
                else if constexpr (std::is_same_v<T, double>)
                    x = std::bit_cast<double>(Hex(line, digits));
                else
                    x = std::bit_cast<float>(static_cast<std::uint32_t>(Hex(line, digits)));
                bare.Check(candidate, x, invalid, result);
                start += length + 1;
            }
            // Moves the partial line to the front, where the next read appends to it. The two
            // ranges can overlap, so memcpy would not do. A full buffer of 33-byte lines holds
            // 31,775 of them and carries over 1 byte.
            std::memmove(buffer.data(), buffer.data() + start, have - start);
            have -= start;
        }
        if (fd >= 0)
            ::close(fd);
        return bare.tally;
    });
}

// A vector file of lines lines: the sample's inputs (singles from its doubles: every other one
// rounded, every other one the low bits), each with the reference's result or the invalid flag.
template <class T> std::string WriteVectors(std::uint64_t lines, const std::string& name)
{
    std::FILE* file = std::fopen(name.c_str(), "w");
    if (file == nullptr)
        return {};
    // The reference runs with invalid operations masked here too, since the refusal test reads its
    // status flag. The Bare goes unused, and the 0 returned only satisfies UnderMaskedWord.
    UnderMaskedWord([&](Bare&) {
        for (std::uint64_t i = 0; i < lines; ++i) {
            // The longest input, an extended one, takes 20 digits and the terminating null.
            char input[24];
            T x;
            if constexpr (std::is_same_v<T, Extended>) {
                x = SampledExtended(Seed, lines, i);
                std::snprintf(input, sizeof input, "%04X%016llX", x.signExponent, static_cast<unsigned long long>(x.significand));
            } else if constexpr (std::is_same_v<T, double>) {
                x = SampledDouble(Seed, lines, i);
                std::snprintf(input, sizeof input, "%016llX", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)));
            } else {
                const double d = SampledDouble(Seed, lines, i);
                x = i % 2 == 1 ? static_cast<float>(d) : std::bit_cast<float>(static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(d)));
                std::snprintf(input, sizeof input, "%08X", std::bit_cast<std::uint32_t>(x));
            }
            std::uint16_t status;
            const std::int64_t r = BareReference(x, &status);
            const bool refuse = (status & 1) != 0 || r != static_cast<std::int32_t>(r);
            // A refused input is written as 80000000 with flags 10, while an exact -2^31 is
            // 80000000 with flags 01: only the flags tell them apart.
            std::fprintf(file, "%s %08X %02X\n", input, refuse ? 0x80000000u : static_cast<std::uint32_t>(r), refuse ? 0x10 : 0x01);
        }
        return 0;
    });
    // Buffered text may fail to reach the disk as late as the close, so that too gives the empty
    // name callers take as failure.
    return std::fclose(file) == 0 ? name : std::string();
}

// The most memory, in KiB, a child holds that reads and checks the file on threads threads.
long VectorRunPeakKiB(const NamedRoutine& candidate, const std::string& name, unsigned threads)
{
    // A process's peak never falls, so each measurement needs its own child, or a small run after
    // a large one would show the larger figure. The child leaves through _exit so that it does not
    // print the parent's buffered output a second time.
    const pid_t child = ::fork();
    if (child == 0) {
        const VectorFile file(name);
        const auto results = ValidateVectors(file, {&candidate, 1}, OnOneThread(threads));
        ::_exit(results.size() == 1 && results[0].valuesChecked == file.Count() ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    // A failed fork, a child that crashed and a child whose count of checked values was wrong all
    // give -1 instead of a figure.
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// Set by wrong counts, an unwritten file or a failed memory run, and turned into the exit status.
// A ratio beyond the goal is only printed.
bool failed = false;
bool sampleMode = true, vectorMode = true, memoryFigures = true;

void Report(const char* mode, const std::string& candidate, double inputs, const std::vector<double>& engine,
    const std::vector<double>& bare, const std::vector<double>& ratios)
{
    // The median of each run's own ratio, not the ratio of the medians. With engine times 10, 22,
    // 12 and bare times 10, 20, 8 the ratios are 1.0, 1.1, 1.5, so it reports 1.1, where the
    // medians would give 12/10 = 1.2.
    const double ratio = Median(ratios);
    std::printf("%-26s %-8s engine %7.1f ns/input, bare %7.1f ns/input, ratio %.3f (goal at most 1.3%s) [%s]\n", candidate.c_str(), mode,
        Median(engine) * 1e9 / inputs, Median(bare) * 1e9 / inputs, ratio, ratio <= 1.3 ? "" : ", NOT MET", ProcessorText().c_str());
}

template <class T> void SampleFigures(const NamedRoutine& candidate, std::uint64_t count, int runs)
{
    const auto routine = std::get<RoutineOf<T>>(candidate.routine);
    const double inputs = static_cast<double>(count + EdgeInputCount(InputTypeRow<T>::Type));
    std::vector<double> engine, bare, ratios, generator;
    // Engine and bare loop run back to back in each round, so a slow spell on the machine tends to
    // touch both sides of a ratio.
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        const auto results = ValidateSample(TypeOf(candidate.routine), {&candidate, 1}, count, Seed, OnOneThread());
        const double engineSeconds = Seconds(start);
        start = Clock::now();
        const Tally tally = BareSample<T>(routine, count);
        const double bareSeconds = Seconds(start);
        generator.push_back(GeneratorAlone<T>(count));
        if (results.size() != 1 || !tally.SameAs(results[0])) {
            std::printf("  %s: the engine and the bare loop disagree on the sample's counts\n", candidate.name.c_str());
            failed = true;
        }
        engine.push_back(engineSeconds);
        bare.push_back(bareSeconds);
        ratios.push_back(engineSeconds / bareSeconds);
    }
    Report("sample", candidate.name, inputs, engine, bare, ratios);
    const double generated = Median(generator) * 1e9 / inputs, checked = Median(engine) * 1e9 / inputs;
    std::printf("%-26s %-8s generator alone %.1f ns/input against %.1f ns/input checked (%s) [%s]\n", candidate.name.c_str(), "sample",
        generated, checked, generated <= checked ? "generated at least as fast as checked" : "GENERATED SLOWER THAN CHECKED",
        ProcessorText().c_str());
}

template <class T> void VectorFigures(const NamedRoutine& candidate, const std::string& name, std::uint64_t lines, int runs)
{
    const auto routine = std::get<RoutineOf<T>>(candidate.routine);
    std::vector<double> engine, bare, ratios, reading;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        const VectorFile file(name);
        // The clock is not restarted after this, so the engine's seconds include reading the file,
        // just as the bare loop's do.
        reading.push_back(Seconds(start));
        const auto results = ValidateVectors(file, {&candidate, 1}, OnOneThread());
        const double engineSeconds = Seconds(start);
        start = Clock::now();
        const Tally tally = BareVectors<T>(routine, name);
        const double bareSeconds = Seconds(start);
        // The comparison with lines catches the case where both sides read nothing and would agree
        // on zero.
        if (results.size() != 1 || !tally.SameAs(results[0]) || tally.checked != lines) {
            std::printf("  %s: the engine and the bare loop disagree on the file's counts\n", candidate.name.c_str());
            failed = true;
        }
        engine.push_back(engineSeconds);
        bare.push_back(bareSeconds);
        ratios.push_back(engineSeconds / bareSeconds);
    }
    Report("vectors", candidate.name, static_cast<double>(lines), engine, bare, ratios);
    std::printf("%-26s %-8s reading and checking the file's lines alone %.1f ns/line [%s]\n", candidate.name.c_str(), "vectors",
        Median(reading) * 1e9 / static_cast<double>(lines), ProcessorText().c_str());
}

template <class T> void TypeFigures(const std::vector<NamedRoutine>& candidates, std::uint64_t inputs, int runs, const std::string& folder)
{
    const std::string name = WriteVectors<T>(inputs, folder + "/vectors.txt");
    if (name.empty()) {
        std::printf("could not write a vector file in %s\n", folder.c_str());
        failed = true;
        return;
    }
    for (const NamedRoutine& candidate : candidates) {
        // Decided at compile time, so SampleFigures is never instantiated for float, which the
        // sample does not cover.
        if constexpr (!std::is_same_v<T, float>)
            if (sampleMode)
                SampleFigures<T>(candidate, inputs, runs);
        if (vectorMode)
            VectorFigures<T>(candidate, name, inputs, runs);
    }
    // The file goes only after the last candidate, since each one reads it afresh.
    std::remove(name.c_str());
}

void MemoryFigures(const NamedRoutine& candidate, std::uint64_t lines, const std::string& folder)
{
    constexpr unsigned threads = 4;
    std::printf("Most memory held by a vector run of %s on %u threads:\n", candidate.name.c_str(), threads);
    // Two sizes show whether the peak grows with the file or stays level.
    for (const std::uint64_t n : {lines, 8 * lines}) {
        const std::string name = WriteVectors<Extended>(n, folder + "/long_vectors.txt");
        const long peak = name.empty() ? -1 : VectorRunPeakKiB(candidate, name, threads);
        if (peak < 0)
            failed = true;
        // An extended line is 33 bytes: 20 input digits, 8 result digits, 2 flag digits, two
        // spaces and the newline. 1,000,000 lines thus show as 33.0 MB.
        std::printf("  %10llu lines (%6.1f MB of text): peak resident %7.1f MB [%s]\n", static_cast<unsigned long long>(n),
            static_cast<double>(n) * 33 / 1e6, static_cast<double>(peak) / 1024, ProcessorText().c_str());
        std::remove(name.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    StartFloatingPointControl();
    int runs = 7;
    std::uint64_t inputs = 1000000;
    bool all = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--inputs") == 0 && i + 1 < argc)
            inputs = std::max<std::uint64_t>(1000, std::strtoull(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--all") == 0)
            all = true;
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            ++i;
            sampleMode = std::strcmp(argv[i], "sample") == 0;
            vectorMode = std::strcmp(argv[i], "vectors") == 0;
            memoryFigures = false;
        }
    }
    // A writable array, because mkdtemp replaces the X's in place; folder points into it and stays
    // valid until main ends.
    char folderTemplate[] = "/tmp/list_modes_bench_XXXXXX";
    const char* folder = ::mkdtemp(folderTemplate);
    if (folder == nullptr) {
        std::printf("could not make a folder for the vector files\n");
        return 2;
    }
    // Without --all the list stops at the type's first candidate in registry order.
    const auto of = [all](InputType type) {
        std::vector<NamedRoutine> chosen;
        for (const Candidate& candidate : Candidates().Of(type))
            if (all || chosen.empty())
                chosen.push_back({candidate.name, candidate.routine});
        return chosen;
    };
    std::printf("Processor: %s\n", ProcessorText().c_str());
    std::printf("One thread, medians of %d alternating runs; samples of %llu inputs and %llu (double) or %llu (extended) edge values, vector files of %llu lines:\n",
        runs, static_cast<unsigned long long>(inputs), static_cast<unsigned long long>(EdgeInputCount(InputType::Double)),
        static_cast<unsigned long long>(EdgeInputCount(InputType::Extended)), static_cast<unsigned long long>(inputs));
    TypeFigures<Extended>(of(InputType::Extended), inputs, runs, folder);
    TypeFigures<double>(of(InputType::Double), inputs, runs, folder);
    TypeFigures<float>(of(InputType::Single), inputs, runs, folder);
    // front() needs at least one extended candidate in the registry. The rmdir that follows
    // removes only an empty folder, which is why the figures delete their files as they finish.
    if (memoryFigures)
        MemoryFigures(of(InputType::Extended).front(), inputs, folder);
    ::rmdir(folder);
    return failed ? 1 : 0;
}
