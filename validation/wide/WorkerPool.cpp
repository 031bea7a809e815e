/*
 * Runs each candidate under each setting over chunks of the input range, on threads started anew
 * for each such pair, and merges the findings into one ValidationResult. Workers draw chunk
 * numbers from a shared atomic counter and write to that chunk's own slot. A mutex-guarded prefix
 * of finished chunks decides when the disagreement maximum is reached. The calling thread reports
 * progress while it waits, joins the workers, then merges the slots in chunk order, so thread
 * timing doesn't decide which disagreements are reported.
 */
#include "validation/wide/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <sched.h>
#include <system_error>
#include <thread>

#include "candidates/CandidateRegistry.h"
#include "candidates/IntegerOverflow.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "fpcontrol/FaultRecovery.h"
#include "fpcontrol/RoutineThread.h"
#include "report/SettingNames.h"

namespace trunc32 {

namespace {

// In an x87 control word a set bit 0 masks the invalid-operation exception.
constexpr std::uint16_t InvalidMask = 0x0001;

// The chunks done from the first on without a gap, and whether their disagreements reached the
// maximum: then no later chunk can hold a lower one, and no worker takes another.
struct DonePrefix {
    std::mutex mutex;
    std::vector<bool> done;
    // Chunks below this index are all done, and disagreements sums theirs alone; a chunk finished
    // beyond a gap isn't counted until the gap closes.
    std::uint64_t length = 0;
    std::uint64_t disagreements = 0;
    std::uint64_t maximum = 0;
    // Atomic because workers test it between chunks without taking the mutex.
    std::atomic<bool> reached{false};

    // With chunks 0 and 2 done, length is 1; when chunk 1 finishes, the loop moves it to 3 and
    // adds the counts of both 1 and 2. Reading another worker's slot here is sound because that
    // worker filled it before marking it done under the same mutex.
    void Done(std::uint64_t chunk, const std::vector<ChunkFindings>& findings)
    {
        const std::lock_guard lock(mutex);
        done[chunk] = true;
        for (; length < done.size() && done[length]; ++length) {
            disagreements += findings[length].disagreements;
            if (maximum != 0 && disagreements >= maximum)
                reached = true;
        }
    }
};

// Runs the chunks a worker takes; exceptions stay on the worker and come back as its error.
std::string Work(WorkerControl control, const ChunkWork& work, std::uint64_t firstChunk, std::uint64_t total, std::uint64_t chunkSize,
    std::atomic<std::uint64_t>& nextChunk, std::atomic<std::uint64_t>& done, std::vector<ChunkFindings>& findings,
    DonePrefix& prefix)
{
    try {
        const RoutineThread routineThread;
        // The words as the unit stores them: it may set reserved bits of its own.
        LoadThreadControl(control.unmaskedWord, control.mxcsr);
        control.unmaskedWord = Get8087CW();
        LoadThreadControl(control.maskedWord, control.mxcsr);
        // The masked word is loaded last, so it is the one in force when the chunks begin. control
        // is this worker's own copy, so storing the words read back doesn't touch the other
        // workers.
        control.maskedWord = Get8087CW();
        const ThreadRecoveryWord recovery(control.maskedWord);
        const RecordIntegerOverflows record;
        const std::uint64_t chunks = findings.size();
        // The post-increment gives each chunk to one worker. A chunk drawn but dropped because
        // reached is set lies past the counted prefix, so the merge doesn't need it.
        for (std::uint64_t chunk = nextChunk++; chunk < chunks && !prefix.reached; chunk = nextChunk++) {
            // Chunk numbers count from the part's first chunk: with firstChunk 2 and chunks of
            // 65536, chunk 0 begins at input 131072.
            const std::uint64_t begin = (firstChunk + chunk) * chunkSize;
            const std::uint64_t end = std::min(total, begin + chunkSize);
            // An exception costs only this chunk: its text stays in the slot, the chunk still
            // counts as done so the prefix can pass it, and the worker goes on.
            try {
                findings[chunk] = work(begin, end, control);
            } catch (const std::bad_alloc&) {
                findings[chunk].error = "out of memory on a worker thread";
            } catch (const std::exception& error) {
                findings[chunk].error = error.what();
            } catch (...) {
                findings[chunk].error = "an unknown error on a worker";
            }
            prefix.Done(chunk, findings);
            done += end - begin;
        }
    } catch (const std::exception& error) {
        // Reached when the set-up fails, for instance. An exception leaving a thread's function
        // would terminate the process, so it is returned as text.
        return error.what();
    } catch (...) {
        return "an unknown error on a worker";
    }
    return {};
}

void Merge(ValidationResult& result, ChunkFindings& chunk, bool keepEvery)
{
    result.valuesChecked += chunk.checked;
    result.refused += chunk.refused;
    result.answeredByContract += chunk.answeredByContract;
    result.refusalsByDesign += chunk.refusalsByDesign;
    result.faultPathsConfirmed += chunk.faultPathsConfirmed;
    result.disagreements += chunk.disagreements;
    // Sorted within the chunk and merged in chunk order, the kept disagreements come out lowest
    // input first.
    std::sort(chunk.first.begin(), chunk.first.end(), [](const Diagnosis& a, const Diagnosis& b) { return a.where < b.where; });
    for (Diagnosis& d : chunk.first) {
        // The copy into every must come before the move into first, which empties d.
        if (keepEvery && result.every.size() < chunk.keep)
            result.every.push_back(d);
        if (result.first.size() < ReportedDisagreements)
            result.first.push_back(std::move(d));
    }
    if (result.error.empty())
        result.error = chunk.error;
}

// At least one thread and no more than there are chunks: 8 asked for 3 chunks gives 3, and 0
// chunks gives 1.
unsigned ThreadCount(unsigned asked, std::uint64_t chunks)
{
    const std::uint64_t wanted = asked == 0 ? UsableProcessors() : asked;
    return static_cast<unsigned>(std::clamp<std::uint64_t>(wanted, 1, std::max<std::uint64_t>(chunks, 1)));
}

} // namespace

std::vector<ValidationResult> RunOnWorkers(ValidationMode mode, InputType type, std::span<const NamedRoutine> candidates, std::uint64_t total,
    std::uint64_t chunkSize, const WideOptions& options,
    const std::function<ChunkWork(const NamedRoutine&)>& workFor)
{
    std::vector<ValidationResult> results;
    const std::uint64_t firstChunk = options.partBegin / chunkSize;
    const std::uint64_t end = std::min(total, options.partEnd);
    // Rounds up so that a short last chunk counts: partBegin 131072, end 200000 and chunks of
    // 65536 give firstChunk 2 and 4 - 2 = 2 chunks, holding 68928 inputs. The test keeps a part
    // that begins at or past the end from wrapping the unsigned subtraction.
    const std::uint64_t chunks = end > firstChunk * chunkSize ? (end + chunkSize - 1) / chunkSize - firstChunk : 0;
    const std::uint64_t inputs = end - std::min(end, firstChunk * chunkSize);
    const unsigned threads = ThreadCount(options.threads, chunks);
    for (const NamedRoutine& candidate : candidates) {
        for (const Setting& setting : options.settings) {
            const std::uint16_t word = SettingWord(options.baseWord, setting);
            WorkerControl control{static_cast<std::uint16_t>(word | InvalidMask), word, options.mxcsr};
            if (options.keepEvery)
                control.keep = options.maxDisagreements != 0 ? options.maxDisagreements : SIZE_MAX;
            const ChunkWork work = workFor(candidate);
            std::vector<ChunkFindings> findings(std::max<std::uint64_t>(chunks, 1));
            std::atomic<std::uint64_t> nextChunk{0};
            std::atomic<std::uint64_t> done{0};
            DonePrefix prefix;
            prefix.done.assign(findings.size(), false);
            prefix.maximum = options.maxDisagreements;
            std::mutex mutex;
            std::condition_variable finished;
            unsigned running = threads;

            const auto started = std::chrono::steady_clock::now();
            std::vector<std::thread> workers;
            workers.reserve(threads);
            // Sized before any thread starts, so each worker writes its own element without a
            // lock.
            std::vector<std::string> workerErrors(threads);
            std::string startError;
            for (unsigned i = 0; i < threads && startError.empty(); ++i) {
                try {
                    workers.emplace_back([&, i] {
                        workerErrors[i] = Work(control, work, firstChunk, end, chunkSize, nextChunk, done, findings, prefix);
                        const std::lock_guard lock(mutex);
                        --running;
                        finished.notify_one();
                    });
                } catch (const std::system_error& error) {
                    // The ones running stop after their chunk: a run on fewer threads than asked
                    // is an error the user can act on, not a quiet change.
                    startError = "could start only " + std::to_string(i) + " of " + std::to_string(threads)
                        + " worker threads (" + error.code().message() + "); fewer with --threads, or more memory or processes";
                    // Any later draw is now past the last chunk, which ends the workers' loops.
                    nextChunk = findings.size();
                    const std::lock_guard lock(mutex);
                    // Takes off the threads that never started, or the wait below would not end:
                    // failing at i = 5 of 8 removes 3 and leaves the five that will count
                    // themselves down.
                    running -= threads - i;
                }
            }
            {
                std::unique_lock lock(mutex);
                // Wakes when the last worker finishes, or every half second to report progress.
                while (!finished.wait_for(lock, std::chrono::milliseconds(500), [&] { return running == 0; })) {
                    if (!options.progress)
                        continue;
                    // The callback runs unlocked so that a finishing worker isn't held up by it.
                    lock.unlock();
                    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
                    options.progress(candidate, setting, {done.load(), inputs, seconds.count()});
                    lock.lock();
                }
            }
            for (std::thread& worker : workers)
                worker.join();
            // A last report after the join, so even a run shorter than the half-second wait
            // reports once.
            if (options.progress) {
                const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
                options.progress(candidate, setting, {done.load(), inputs, seconds.count()});
            }

            ValidationResult result;
            result.candidate = candidate.name;
            result.contract = candidate.contract.name;
            result.contractRaises = candidate.contract.RaisesOnEvery();
            result.type = type;
            result.mode = mode;
            result.setting = setting;
            result.settingNames = SettingNamesOf(setting);
            result.error = startError;
            result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            // Up to the chunk that reached the maximum: what lies beyond depends on the threads' pace.
            for (ChunkFindings& chunk : findings) {
                Merge(result, chunk, options.keepEvery);
                // The same sum and test as in DonePrefix::Done. Whole chunks are merged, so the
                // total may pass the maximum: 600 and then 500 against 1000 stops at 1100.
                if (options.maxDisagreements != 0 && result.disagreements >= options.maxDisagreements) {
                    result.stoppedAtMaximum = true;
                    break;
                }
            }
            // Fills only an empty error, so a start error comes first, then the lowest merged
            // chunk's, then a worker's.
            for (const std::string& error : workerErrors)
                if (result.error.empty())
                    result.error = error;
            // Nothing checked is no pass, whatever stopped it.
            if (result.error.empty() && result.valuesChecked == 0)
                result.error = "no input was checked";
            // Comes last, once the counts and the error it is given are final.
            result.outcome = WideOutcome(result);
            results.push_back(std::move(result));
        }
    }
    return results;
}

} // namespace trunc32
