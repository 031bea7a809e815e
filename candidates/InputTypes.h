#pragma once

#include <array>
#include <string_view>

#include "ActiveCandidates.h"
#include "Catalogue.h"
#include "Extended.h"

// The three input types, and what the engines know of each: the word the report gives it, the
// name of its reference, its catalogue and its slot. Everything that goes through the three types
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
    static constexpr const auto& Catalogue = ExtendedCatalogue;
    static constexpr TTrunc32ExtendedFunction* Slot = &Trunc32ExtendedFunction;
};

template <> struct InputTypeRow<double> {
    static constexpr InputType Type = InputType::Double;
    static constexpr std::string_view Word = "Double";
    static constexpr std::string_view ReferenceName = "TruncDoubleRTL";
    static constexpr const auto& Catalogue = DoubleCatalogue;
    static constexpr TTrunc32DoubleFunction* Slot = &Trunc32DoubleFunction;
};

template <> struct InputTypeRow<float> {
    static constexpr InputType Type = InputType::Single;
    static constexpr std::string_view Word = "Single";
    static constexpr std::string_view ReferenceName = "TruncSingleRTL";
    static constexpr const auto& Catalogue = SingleCatalogue;
    static constexpr TTrunc32SingleFunction* Slot = &Trunc32SingleFunction;
};

// The routine in the type's slot, read afresh.
template <class T> auto ActiveCandidate() { return *InputTypeRow<T>::Slot; }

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
