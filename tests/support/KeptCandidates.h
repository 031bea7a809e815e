#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "candidates/CandidateRegistry.h"

namespace trunc32 {

// The process's registry as a test found it: whatever joins it while the test runs (a routine
// the window or the runner loads) is removed when the test ends, however it ends.
class KeptCandidates {
public:
    KeptCandidates() : names_(Names()) {}
    ~KeptCandidates()
    {
        for (const std::string& name : Names())
            if (std::find(names_.begin(), names_.end(), name) == names_.end())
                Candidates().Remove(name);
    }
    KeptCandidates(const KeptCandidates&) = delete;
    KeptCandidates& operator=(const KeptCandidates&) = delete;

private:
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const InputType type : InputTypes)
            for (const Candidate& candidate : Candidates().Of(type))
                names.push_back(candidate.name);
        return names;
    }

    const std::vector<std::string> names_;
};

} // namespace trunc32
