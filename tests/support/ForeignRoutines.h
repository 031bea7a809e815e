#pragma once

#include <cstdint>
#include <string>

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
    ForeignRoutines();
    void* handle_;
    std::string file_;
    std::uintptr_t base_ = 0;
};

} // namespace trunc32
