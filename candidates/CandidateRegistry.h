#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "candidates/Contract.h"
#include "candidates/InputTypes.h"
#include "candidates/Trunc32Types.h"

namespace trunc32 {

// The candidates the tool knows at run time: the built-ins first, in the order of their table,
// then whatever joins while it runs. The selection groups, the runner's list and the "All"
// commands read it.
struct CodeRange {
    std::uintptr_t begin;
    std::uintptr_t end;   // one past the last byte
};

struct Candidate {
    std::string name;
    AnyRoutine routine;
    std::string origin;   // "built-in", or where a loaded routine came from
    Contract contract = RaiseContract();   // what it gives where the reference refuses
    // A loaded routine's file as the user named it, its symbol as the object exports it (mangled,
    // for C++; the name is the demangled one), its object's executable segments as the file lays
    // them out (offsets from where it is loaded), and the private copy a judge process opens: the
    // tool's own process never maps a loaded routine, and its routine is a placeholder that must
    // never be called. Empty for a built-in.
    std::string file{};
    std::string symbol{};
    std::vector<CodeRange> code{};
    std::string object{};
    // Keeps the private copy on disk for as long as a candidate names it.
    std::shared_ptr<const void> keep{};

    bool Loaded() const { return !file.empty(); }
    // Whether its work goes to a judge process: every routine the loader adds.
    bool Judged() const { return !object.empty(); }
};

inline constexpr std::string_view BuiltinOrigin = "built-in";

class CandidateRegistry {
public:
    // The built-ins alone.
    CandidateRegistry();

    // The candidates of a type, in their order.
    const std::vector<Candidate>& Of(InputType type) const { return byType_[static_cast<std::size_t>(type)]; }
    template <class T> RoutineOf<T> RoutineAt(std::size_t index) const
    {
        return std::get<RoutineOf<T>>(Of(InputTypeRow<T>::Type)[index].routine);
    }

    // The candidate with that name, of any type; none when no candidate has it.
    const Candidate* Find(std::string_view name) const;

    // Adds a candidate after the others of its type; a name that is taken raises.
    void Add(Candidate candidate);
    // Removes the candidate with that name, if there is one.
    void Remove(std::string_view name);

private:
    std::array<std::vector<Candidate>, InputTypes.size()> byType_;
};

// The process's registry, filled with the built-ins at start.
CandidateRegistry& Candidates();

// The input type a routine takes.
inline InputType TypeOf(const AnyRoutine& routine) { return static_cast<InputType>(routine.index()); }

// The registry's candidate that holds this routine, or none.
const Candidate* RegisteredCandidate(const AnyRoutine& routine);

// The contract of the registry's candidate that holds this routine; raise for one it does not hold.
Contract RegisteredContract(const AnyRoutine& routine);

} // namespace trunc32
