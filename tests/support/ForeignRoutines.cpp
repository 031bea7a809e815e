/*
 * Loads the test's shared object, registers its executable segments as foreign code and hands out
 * its symbols. The constructor takes the load base from the link map, and dl_iterate_phdr uses it
 * to find the same object's segments. ForeignCandidate then puts one symbol into the candidate
 * registry and takes it out again when destroyed.
 */
#include "tests/support/ForeignRoutines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <link.h>

#include "fpcontrol/ForeignCode.h"

namespace trunc32 {

namespace {

struct Search {
    std::uintptr_t base;
    const char* file;
    int added;
};

int AddExecutableSegments(dl_phdr_info* info, std::size_t, void* data)
{
    auto& search = *static_cast<Search*>(data);
    // Zero moves the walk on to the next loaded object; the 1 below ends it once the right one is
    // handled.
    if (info->dlpi_addr != search.base)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) {
            // p_vaddr is relative to the load base, so the base is added to get the address in
            // memory.
            const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
            search.added += AddForeignCode({begin, begin + segment.p_memsz, info->dlpi_addr, search.file}) ? 1 : 0;
        }
    }
    return 1;
}

} // namespace

ForeignRoutines::ForeignRoutines() : handle_(dlopen(TRUNC32_FOREIGN_ROUTINES, RTLD_NOW | RTLD_LOCAL)), file_(TRUNC32_FOREIGN_ROUTINES)
{
    if (handle_ == nullptr) {
        ADD_FAILURE() << dlerror();
        return;
    }
    link_map* map = nullptr;
    dlinfo(handle_, RTLD_DI_LINKMAP, &map);
    base_ = map->l_addr;
    Search search{base_, TRUNC32_FOREIGN_ROUTINES, 0};
    dl_iterate_phdr(AddExecutableSegments, &search);
    EXPECT_GT(search.added, 0) << "no executable segment registered";
}

const ForeignRoutines& ForeignRoutines::Get()
{
    // Never deleted, so the object stays loaded and its registered ranges and symbol addresses
    // hold until the process ends.
    static const ForeignRoutines* const routines = new ForeignRoutines;
    return *routines;
}

void* ForeignRoutines::Symbol(const char* name) const
{
    void* address = handle_ != nullptr ? dlsym(handle_, name) : nullptr;
    if (address == nullptr)
        ADD_FAILURE() << "no symbol " << name;
    return address;
}

std::string ForeignRoutines::Place(const char* label) const
{
    char offset[24];
    // A label 0x1130 bytes above the base gives the file name followed by "+0x1130".
    std::snprintf(offset, sizeof offset, "+0x%lx", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(Symbol(label)) - base_));
    return file_ + offset;
}

ForeignCandidate::ForeignCandidate(const char* symbol, InputType type) : name_(symbol)
{
    const ForeignRoutines& foreign = ForeignRoutines::Get();
    void* address = foreign.Symbol(symbol);
    AnyRoutine routine;
    switch (type) {
    case InputType::Extended: routine = reinterpret_cast<TTrunc32ExtendedFunction>(address); break;
    case InputType::Double: routine = reinterpret_cast<TTrunc32DoubleFunction>(address); break;
    case InputType::Single: routine = reinterpret_cast<TTrunc32SingleFunction>(address); break;
    }
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(address);
    // dlsym gives an address but no size, so the code range covers just the routine's first byte.
    Candidates().Add({name_, routine, foreign.file_, RaiseContract(), foreign.file_, symbol, {{begin, begin + 1}}});
}

ForeignCandidate::~ForeignCandidate() { Candidates().Remove(name_); }

} // namespace trunc32
