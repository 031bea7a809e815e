/*
 * Defines the three routine slots and gives each its starting value. The order of
 * BuiltinCandidates decides the default: the first entry whose variant holds the slot's function
 * type wins, and a type without an entry starts null.
 */
#include "candidates/ActiveCandidates.h"

#include "candidates/Catalogue.h"

namespace trunc32 {

namespace {

// The first built-in of the routine's type.
template <class Routine> constexpr Routine FirstBuiltin()
{
    for (const BuiltinCandidate& candidate : BuiltinCandidates)
        if (const Routine* routine = std::get_if<Routine>(&candidate.routine))
            return *routine;
    return nullptr;
}

} // namespace

TTrunc32ExtendedFunction Trunc32ExtendedFunction = FirstBuiltin<TTrunc32ExtendedFunction>();
TTrunc32DoubleFunction Trunc32DoubleFunction = FirstBuiltin<TTrunc32DoubleFunction>();
TTrunc32SingleFunction Trunc32SingleFunction = FirstBuiltin<TTrunc32SingleFunction>();

} // namespace trunc32
