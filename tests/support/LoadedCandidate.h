#pragma once

#include <string>
#include <utility>

#include "candidates/CandidateRegistry.h"
#include "candidates/Contract.h"

namespace trunc32 {

// A candidate in the process's registry for a test's lifetime as a load leaves it: its file,
// symbol, contract and code filled.
class LoadedCandidate {
public:
    LoadedCandidate(std::string name, AnyRoutine routine, std::string file, std::string contract = "raise")
        : name_(std::move(name))
    {
        const auto address = [](auto function) { return reinterpret_cast<std::uintptr_t>(function); };
        const std::uintptr_t begin = std::visit(address, routine);
        Candidates().Add({name_, routine, file, *ParseContract(contract), file, name_, {{begin, begin + 0x40}}});
    }
    ~LoadedCandidate() { Candidates().Remove(name_); }
    LoadedCandidate(const LoadedCandidate&) = delete;
    LoadedCandidate& operator=(const LoadedCandidate&) = delete;

private:
    std::string name_;
};

} // namespace trunc32
