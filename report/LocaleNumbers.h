#pragma once

#include <QString>

#include "fpcontrol/Extended.h"

namespace trunc32 {

// The conversions between text and numbers as the window uses them: the user's locale decimal
// separator, the masked library conversions underneath. "Develop" and the score pass share the
// one text-to-number conversion.

// Raises "'<text>' is not a valid floating point value" when the text does not convert.
Extended TextToExtended(const QString& text);

// The general number format with 15 significant digits.
QString ExtendedToText(const Extended& x);

} // namespace trunc32
