#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <type_traits>

#include "candidates/Trunc32Types.h"
#include "fpcontrol/Extended.h"

namespace trunc32 {

// The three input types, and what the engines know of each: the word the report gives it, the
// name of its reference and the type of its routines. Everything that goes through the three types
// goes through this table.
enum class InputType { Extended, Double, Single };

// The order of the "All" commands.
inline constexpr std::array<InputType, 3> InputTypes{InputType::Extended, InputType::Double, InputType::Single};

// Keyed by the type of the values (Extended, double, float).
template <class T> struct InputTypeRow;

template <> struct InputTypeRow<Extended> {
    static constexpr InputType Type = InputType::Extended;
    static constexpr std::string_view Word = "Extended";
    static constexpr std::string_view ReferenceName = "TruncExtendedRTL";
    using Routine = TTrunc32ExtendedFunction;
};

template <> struct InputTypeRow<double> {
    static constexpr InputType Type = InputType::Double;
    static constexpr std::string_view Word = "Double";
    static constexpr std::string_view ReferenceName = "TruncDoubleRTL";
    using Routine = TTrunc32DoubleFunction;
};

template <> struct InputTypeRow<float> {
    static constexpr InputType Type = InputType::Single;
    static constexpr std::string_view Word = "Single";
    static constexpr std::string_view ReferenceName = "TruncSingleRTL";
    using Routine = TTrunc32SingleFunction;
};

template <class T> using RoutineOf = typename InputTypeRow<T>::Routine;

// Where the routines under test are held, one cell per type; whoever calls a routine reads its
// cell afresh at every call. The window's cells are the slots of ActiveCandidates.h; a wide run
// or a test may hold its own.
struct RoutineCells {
    TTrunc32ExtendedFunction* extended = nullptr;
    TTrunc32DoubleFunction* double_ = nullptr;
    TTrunc32SingleFunction* single = nullptr;

    template <class T> RoutineOf<T>* Of() const
    {
        if constexpr (std::is_same_v<T, Extended>)
            return extended;
        else if constexpr (std::is_same_v<T, double>)
            return double_;
        else
            return single;
    }

    // The cells with only the type's one set: a command that times or checks one routine.
    template <class T> static RoutineCells Holding(RoutineOf<T>* cell)
    {
        RoutineCells cells;
        if constexpr (std::is_same_v<T, Extended>)
            cells.extended = cell;
        else if constexpr (std::is_same_v<T, double>)
            cells.double_ = cell;
        else
            cells.single = cell;
        return cells;
    }
};

// Calls body.template operator()<T>() with T the value type of the input type.
template <class Body> decltype(auto) WithValueType(InputType type, Body&& body)
{
    switch (type) {
    case InputType::Double: return body.template operator()<double>();
    case InputType::Single: return body.template operator()<float>();
    case InputType::Extended: break;
    }
    return body.template operator()<Extended>();
}

// The type's word ("Extended", "Double", "Single").
inline std::string_view WordOf(InputType type)
{
    return WithValueType(type, []<class T>() { return InputTypeRow<T>::Word; });
}

// The type a command line names by its word in lower case ("extended", "double", "single").
std::optional<InputType> InputTypeNamed(std::string_view word);

} // namespace trunc32
