#pragma once

#include <cstdint>
#include <string>

#include "candidates/CandidateRegistry.h"

namespace trunc32 {

// The test's object of routines without call-frame information (ForeignRoutines.s), loaded once
// and registered as foreign code, as the loader registers a user's object.
class ForeignRoutines {
public:
    static const ForeignRoutines& Get();

    // The address of an exported symbol; fails the test when there is none.
    void* Symbol(const char* name) const;
    template <class Routine> Routine As(const char* name) const { return reinterpret_cast<Routine>(Symbol(name)); }
    // Where the crash message places that label: FILE+0x…
    std::string Place(const char* label) const;
    const std::string& File() const { return file_; }

private:
    friend class ForeignCandidate;
    ForeignRoutines();
    void* handle_;
    std::string file_;
    std::uintptr_t base_ = 0;
};

// One of them in the process's registry for a test's lifetime, as the loader adds a user's routine.
class ForeignCandidate {
public:
    ForeignCandidate(const char* symbol, InputType type);
    ~ForeignCandidate();
    ForeignCandidate(const ForeignCandidate&) = delete;
    ForeignCandidate& operator=(const ForeignCandidate&) = delete;

private:
    std::string name_;
};

} // namespace trunc32
