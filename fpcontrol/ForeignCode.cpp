#include "fpcontrol/ForeignCode.h"

#include <atomic>
#include <mutex>

namespace trunc32 {

namespace {

ForeignCode table[MaximumForeignCode];
// Published after the entry is written, so that a handler reading the count sees whole entries.
std::atomic<std::size_t> count{0};
std::mutex adding;

} // namespace

bool AddForeignCode(const ForeignCode& code)
{
    const std::lock_guard lock(adding);
    const std::size_t used = count.load(std::memory_order_relaxed);
    if (used == MaximumForeignCode)
        return false;
    table[used] = code;
    count.store(used + 1, std::memory_order_release);
    return true;
}

const ForeignCode* ForeignCodeAt(std::uintptr_t address)
{
    const std::size_t used = count.load(std::memory_order_acquire);
    for (std::size_t index = 0; index < used; ++index)
        if (address >= table[index].begin && address < table[index].end)
            return &table[index];
    return nullptr;
}

} // namespace trunc32
