// The validation checks: each names its kind of check and its operands; a type's special values
// come last.

#include "validation/suite/ValidationChecks.h"

#include <array>

#include "validation/suite/InputClassCheck.h"

namespace trunc32 {

namespace {

// The sweeps of CheckGeometric compare all 64 bits of the results, not just the low 32.
constexpr auto Whole = Agreement::Whole64Bits;

// The bound of a type's step sweep; CheckSingleWideSteps goes on to the common bound.
template <class T> constexpr auto StepsBound = CheckedType<T>::Top;
// This bound is itself a single, while other Single sweeps use an 80-bit one. SweepLeaves<float>
// picks its Steps overload by the bound's type, so changing the type here changes the leaf that
// runs.
template <> constexpr auto StepsBound<float> = Single2To24;

// The order is the order of running, and RunChecks stops at the first false, so a failure in the
// first entry keeps the other six from running. The names end up in the diagnosis. The size must
// match the entries: one too many does not compile, one too few leaves a null run pointer that
// RunChecks would call.
constexpr std::array<ValidationCheck, 7> ExtendedChecks{{
    {"CheckExtendedGeometric", CheckGeometric<Extended>},
    {"CheckExtendedSteps", CheckSteps<Extended>},
    {"CheckExtendedOverflowHigh", CheckOverflowHigh<Extended>},
    {"CheckExtendedOverflowLow", CheckOverflowLow<Extended>},
    {"CheckExtendedKeepsControlWord", CheckKeepsControlWord<Extended>},
    {"CheckExtendedAllModes", CheckAllModes<Extended>},
    {"CheckExtendedSpecialValues", SpecialValuesCheck<Extended>},
}};

constexpr std::array<ValidationCheck, 7> DoubleChecks{{
    {"CheckDoubleGeometric", CheckGeometric<double>},
    {"CheckDoubleSteps", CheckSteps<double>},
    {"CheckDoubleOverflowHigh", CheckOverflowHigh<double>},
    {"CheckDoubleOverflowLow", CheckOverflowLow<double>},
    {"CheckDoubleKeepsControlWord", CheckKeepsControlWord<double>},
    {"CheckDoubleAllModes", CheckAllModes<double>},
    {"CheckDoubleSpecialValues", SpecialValuesCheck<double>},
}};

// One entry more than the other suites: the wide step sweep, which has no counterpart for the
// other types.
constexpr std::array<ValidationCheck, 8> SingleChecks{{
    {"CheckSingleGeometric", CheckGeometric<float>},
    {"CheckSingleSteps", CheckSteps<float>},
    {"CheckSingleWideSteps", CheckSingleWideSteps},
    {"CheckSingleOverflowHigh", CheckOverflowHigh<float>},
    {"CheckSingleOverflowLow", CheckOverflowLow<float>},
    {"CheckSingleKeepsControlWord", CheckKeepsControlWord<float>},
    {"CheckSingleAllModes", CheckAllModes<float>},
    {"CheckSingleSpecialValues", SpecialValuesCheck<float>},
}};

} // namespace

template <class T> bool CheckGeometric(const CheckContext& context)
{
    using Type = CheckedType<T>;
    return GrowthSweep<Whole>(context, Type::GrowthStart, Type::GrowthFactor, Type::Top);
}

template <class T> bool CheckSteps(const CheckContext& context) { return StepSweep<T>(context, Single100, StepsBound<T>); }

// From 2^30 to 2^31 neighbouring singles lie 128 apart. A step of 65 is just over half of that, so
// in round to nearest x still moves on by 128, whereas rounding toward zero would leave it where
// it is.
bool CheckSingleWideSteps(const CheckContext& context) { return StepSweep<float>(context, Single65, CheckedType<float>::Top); }

// The high and low probes differ only in the operand, which lies beyond one end or the other of
// the range.
template <class T> bool CheckOverflowHigh(const CheckContext& context) { return OverflowProbe(context, CheckedType<T>::AboveRange); }
template <class T> bool CheckOverflowLow(const CheckContext& context) { return OverflowProbe(context, CheckedType<T>::BelowRange); }
// Gives the check the plain signature that ValidationCheck::run points to.
template <class T> bool CheckKeepsControlWord(const CheckContext& context) { return ControlWordCheck<T>(context); }
template <class T> bool CheckAllModes(const CheckContext& context) { return AllSettingsSweep<T>(context); }

// Covers the six templates defined in this file; SpecialValuesCheck is instantiated beside its own
// body, and CheckSingleWideSteps is no template.
#define TRUNC32_INSTANTIATE_CHECKS(T)                              \
    template bool CheckGeometric<T>(const CheckContext&);          \
    template bool CheckSteps<T>(const CheckContext&);              \
    template bool CheckOverflowHigh<T>(const CheckContext&);       \
    template bool CheckOverflowLow<T>(const CheckContext&);        \
    template bool CheckKeepsControlWord<T>(const CheckContext&);   \
    template bool CheckAllModes<T>(const CheckContext&);
TRUNC32_INSTANTIATE_CHECKS(Extended)
TRUNC32_INSTANTIATE_CHECKS(double)
TRUNC32_INSTANTIATE_CHECKS(float)
#undef TRUNC32_INSTANTIATE_CHECKS

std::span<const ValidationCheck> SuiteOf(InputType type)
{
    // The spans refer to constant arrays of static lifetime, so callers may keep them. Extended
    // leaves the switch by break, which gives the function a return on every path.
    switch (type) {
    case InputType::Double: return DoubleChecks;
    case InputType::Single: return SingleChecks;
    case InputType::Extended: break;
    }
    return ExtendedChecks;
}

} // namespace trunc32
