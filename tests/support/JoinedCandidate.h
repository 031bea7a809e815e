#pragma once

#include <string>
#include <utility>

#include "candidates/CandidateRegistry.h"

namespace trunc32 {

// A candidate that joins the process's registry for a test's lifetime, as a loaded routine would.
class JoinedCandidate {
public:
    JoinedCandidate(std::string name, AnyRoutine routine, Contract contract = RaiseContract()) : name_(std::move(name))
    {
        Candidates().Add({name_, routine, "joined by the test", std::move(contract)});
    }
    ~JoinedCandidate() { Candidates().Remove(name_); }
    JoinedCandidate(const JoinedCandidate&) = delete;
    JoinedCandidate& operator=(const JoinedCandidate&) = delete;

private:
    std::string name_;
};

} // namespace trunc32
