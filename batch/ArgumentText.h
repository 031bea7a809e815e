#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

#include "candidates/ShownBytes.h"

namespace trunc32 {

// Command-line words as text and back, without loss: a byte that is not part of valid UTF-8
// becomes a lone surrogate U+DC80..U+DCFF, and goes back to the same byte. A file name given on
// the command line is so created under exactly the bytes the user typed.
QString ArgumentToText(std::string_view bytes);
QByteArray TextToArgument(const QString& text);

// ShownBytes for text: the escaped bytes of ArgumentToText are shown as the bytes typed.
std::string ShownText(const QString& text);

} // namespace trunc32
