/*
 * Keeps the candidates in one list per input type and finds them by name or by routine. The
 * constructor feeds the built-in table through Add, which holds names unique across all the lists;
 * the free functions look routines up in the one shared registry.
 */
#include "candidates/CandidateRegistry.h"

#include <algorithm>

#include "candidates/Catalogue.h"
#include "fpcontrol/Exception.h"

namespace trunc32 {

CandidateRegistry::CandidateRegistry()
{
    for (const BuiltinCandidate& builtin : BuiltinCandidates) {
        Contract contract = RaiseContract();
        if (builtin.refusesMinimum)
            contract = *ParseContract("raise" + std::string(MinimumRefusalSuffix));
        Add({std::string(builtin.name), builtin.routine, std::string(BuiltinOrigin), contract});
    }
}

// The pointer leads into a list's own storage, so a later Add or Remove can leave it dangling.
const Candidate* CandidateRegistry::Find(std::string_view name) const
{
    for (const auto& candidates : byType_)
        for (const Candidate& candidate : candidates)
            if (candidate.name == name)
                return &candidate;
    return nullptr;
}

void CandidateRegistry::Add(Candidate candidate)
{
    if (Find(candidate.name))
        throw Exception("a candidate named " + candidate.name + " exists already");
    byType_[static_cast<std::size_t>(TypeOf(candidate.routine))].push_back(std::move(candidate));
}

void CandidateRegistry::Remove(std::string_view name)
{
    for (auto& candidates : byType_)
        std::erase_if(candidates, [name](const Candidate& candidate) { return candidate.name == name; });
}

CandidateRegistry& Candidates()
{
    // Built on the first call and shared by every later one.
    static CandidateRegistry registry;
    return registry;
}

// Searches just the list of the routine's type; if two entries hold an equal routine, the earlier
// one is returned.
const Candidate* RegisteredCandidate(const AnyRoutine& routine)
{
    for (const Candidate& candidate : Candidates().Of(TypeOf(routine)))
        if (candidate.routine == routine)
            return &candidate;
    return nullptr;
}

Contract RegisteredContract(const AnyRoutine& routine)
{
    const Candidate* candidate = RegisteredCandidate(routine);
    return candidate ? candidate->contract : RaiseContract();
}

} // namespace trunc32
