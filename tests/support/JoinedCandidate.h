#pragma once

#include <string>
#include <utility>

#include "CandidateRegistry.h"

// A candidate that joins the process's registry for a test's lifetime, as a loaded routine would.
class JoinedCandidate {
public:
    JoinedCandidate(std::string name, AnyRoutine routine) : name_(std::move(name))
    {
        Candidates().Add({name_, routine, "joined by the test"});
    }
    ~JoinedCandidate() { Candidates().Remove(name_); }
    JoinedCandidate(const JoinedCandidate&) = delete;
    JoinedCandidate& operator=(const JoinedCandidate&) = delete;

private:
    std::string name_;
};
