#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "report/Processors.h"
#include "validation/wide/WideValidation.h"

namespace trunc32 {

// What a chunk of a run found. Chunks have a fixed size, so what each finds does not depend on
// the number of threads, and merging them in order gives the same result for any number.
struct ChunkFindings {
    std::uint64_t checked = 0;
    std::uint64_t refused = 0;
    std::uint64_t answeredByContract = 0;
    std::uint64_t refusalsByDesign = 0;
    std::uint64_t faultPathsConfirmed = 0;
    std::uint64_t disagreements = 0;
    std::vector<Diagnosis> first;   // sorted and cut by the pool
    std::size_t keep = ReportedDisagreements;   // how many diagnoses first keeps (the worker's keep)
    std::string error;
};

// The words a worker runs under: the setting's word with the invalid exception masked for the
// checks, and as it is for confirming the faulting path.
struct WorkerControl {
    std::uint16_t maskedWord;
    std::uint16_t unmaskedWord;
    std::uint32_t mxcsr;
    std::size_t keep = ReportedDisagreements;   // the diagnoses a chunk keeps: more for every disagreement
};

// The work of one chunk [begin, end) of the run's inputs, run on a worker under control's words
// as the unit stores them.
using ChunkWork = std::function<ChunkFindings(std::uint64_t begin, std::uint64_t end, const WorkerControl& control)>;

// For each candidate and each setting of options, in that order: the inputs 0 .. total-1 (of them
// only options' part) cut into chunks of chunkSize, run by options.threads workers. Each worker loads the setting's masked word
// and the MXCSR itself, names that word for its fault recovery and records the SSE refusals; an
// error in a worker, or a worker thread that cannot be started, comes back in the result.
std::vector<ValidationResult> RunOnWorkers(ValidationMode mode, InputType type, std::span<const NamedRoutine> candidates, std::uint64_t total,
    std::uint64_t chunkSize, const WideOptions& options,
    const std::function<ChunkWork(const NamedRoutine&)>& workFor);

} // namespace trunc32
