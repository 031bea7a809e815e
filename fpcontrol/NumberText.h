#pragma once

#include <string>
#include <string_view>

#include "fpcontrol/Extended.h"

namespace trunc32 {

// Text to number and back as the window reads and writes them; the x87 work is the masked
// conversions', the grammar and the digits are here.

// The text as an Extended: blanks (codes up to the space) around it, an optional sign, digits
// with at most one decimal separator, an optional exponent (E or e, optional sign, digits).
// Raises Exception "'<text>' is not a valid floating point value" for anything else and for an
// overflow; an underflow gives 0 or a denormal.
Extended StrToExtended(std::string_view text, std::string_view decimalSeparator);

// The general number format with 15 significant digits ("65541.7142857143", "1E20", "1.5E-7").
std::string FormatGeneral15(const Extended& x, std::string_view decimalSeparator);

} // namespace trunc32
