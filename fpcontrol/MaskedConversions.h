#pragma once

#include <string>

#include "fpcontrol/Extended.h"

namespace trunc32 {

// The library conversions that run on the x87. They are the only compiled code that touches it:
// each runs inside a scope that clears the exception flags and masks every exception, at
// extended precision and round-to-nearest, and puts the caller's control word back afterwards.
// The grammar and the text work around them are in NumberText.

// strtold in the C locale, on a number already in the C library's own syntax; an overflow gives
// an infinity, an underflow 0 or a denormal.
Extended MaskedStrtold(const std::string& number);

// x rounded to double precision; a value beyond the double range becomes an infinity.
double ExtendedToDouble(const Extended& x);

// A finite x as [-]d.ddd…e[+-]xx with fractionDigits digits after the point.
std::string MaskedScientific(const Extended& x, int fractionDigits);

} // namespace trunc32
