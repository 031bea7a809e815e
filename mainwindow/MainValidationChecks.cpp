// The nineteen validation checks: each names its kind of check and its operands.

#include "MainUnit.h"

#include "ValidationKinds.h"

namespace {
using ExtendedType = CheckedType<Extended>;
using DoubleType = CheckedType<double>;
using SingleType = CheckedType<float>;
// All three growth sweeps take this one argument, so Double and Single are held to the same
// agreement as Extended.
constexpr auto Whole = Agreement::Whole64Bits;
} // namespace

// The growth sweep is given no type name; its three constants are all that sets one type's sweep
// apart from another's.
bool TMainForm::CheckExtendedGeometric()
{
    return GrowthSweep<Whole>(ExtendedType::GrowthStart, ExtendedType::GrowthFactor, ExtendedType::Top);
}
// The type is named explicitly because Extended and Double pass the same Single100, which could
// not tell them apart.
bool TMainForm::CheckExtendedSteps() { return StepSweep<Extended>(Single100, ExtendedType::Top); }
// High and low share one probe and differ only in the operand. IEdit is dereferenced, so the
// controls must exist before the check runs.
bool TMainForm::CheckExtendedOverflowHigh() { return OverflowProbe(*IEdit, ExtendedType::AboveRange); }
bool TMainForm::CheckExtendedOverflowLow() { return OverflowProbe(*IEdit, ExtendedType::BelowRange); }
// This check and the next take the form itself instead of operands.
bool TMainForm::CheckExtendedKeepsControlWord() { return ControlWordCheck<Extended>(*this); }
bool TMainForm::CheckExtendedAllModes() { return AllSettingsSweep<Extended>(*this); }

bool TMainForm::CheckDoubleGeometric()
{
    return GrowthSweep<Whole>(DoubleType::GrowthStart, DoubleType::GrowthFactor, DoubleType::Top);
}
bool TMainForm::CheckDoubleSteps() { return StepSweep<double>(Single100, DoubleType::Top); }
bool TMainForm::CheckDoubleOverflowHigh() { return OverflowProbe(*IEdit, DoubleType::AboveRange); }
bool TMainForm::CheckDoubleOverflowLow() { return OverflowProbe(*IEdit, DoubleType::BelowRange); }
bool TMainForm::CheckDoubleKeepsControlWord() { return ControlWordCheck<double>(*this); }
bool TMainForm::CheckDoubleAllModes() { return AllSettingsSweep<double>(*this); }

bool TMainForm::CheckSingleGeometric()
{
    return GrowthSweep<Whole>(SingleType::GrowthStart, SingleType::GrowthFactor, SingleType::Top);
}
// Single's first step sweep ends at Single2To24 instead of the type's Top; the wide one below goes
// with Single65 and takes Top as its limit.
bool TMainForm::CheckSingleSteps() { return StepSweep<float>(Single100, Single2To24); }
bool TMainForm::CheckSingleWideSteps() { return StepSweep<float>(Single65, SingleType::Top); }
bool TMainForm::CheckSingleOverflowHigh() { return OverflowProbe(*IEdit, SingleType::AboveRange); }
bool TMainForm::CheckSingleOverflowLow() { return OverflowProbe(*IEdit, SingleType::BelowRange); }
bool TMainForm::CheckSingleKeepsControlWord() { return ControlWordCheck<float>(*this); }
bool TMainForm::CheckSingleAllModes() { return AllSettingsSweep<float>(*this); }
