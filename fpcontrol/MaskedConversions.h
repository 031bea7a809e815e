#pragma once

#include <string>
#include <string_view>

#include "Extended.h"

// Library conversions between text and numbers. They are the only compiled code that touches the
// x87: each runs inside a scope that clears the exception flags and masks every exception, at
// extended precision and round-to-nearest, and puts the caller's control word back afterwards.

// The text as an Extended: blanks (codes up to the space) around it, an optional sign, digits
// with at most one decimal separator, an optional exponent (E or e, optional sign, digits).
// Raises Exception "'<text>' is not a valid floating point value" for anything else and for an
// overflow; an underflow gives 0 or a denormal.
Extended StrToExtended(std::string_view text, std::string_view decimalSeparator);

// x rounded to double precision; a value beyond the double range becomes an infinity.
double ExtendedToDouble(const Extended& x);

// The general number format with 15 significant digits ("65541.7142857143", "1E20", "1.5E-7").
std::string FormatGeneral15(const Extended& x, std::string_view decimalSeparator);
