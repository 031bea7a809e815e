#pragma once

#include "validation/suite/ValidationKinds.h"

namespace trunc32 {

// Every special value of the type (validation/InputClasses.h) under the setting in force, each a
// masked call judged against the reference and the contract as the wide runs judge it; an input
// refused where the contract says raise must raise again under the word in force. A failure's
// diagnosis names the value's class.
template <class T> bool SpecialValuesCheck(const CheckContext& context);

} // namespace trunc32
