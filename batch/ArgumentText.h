#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

// Command-line words as text and back, without loss: a byte that is not part of valid UTF-8
// becomes a lone surrogate U+DC80..U+DCFF, and goes back to the same byte. A file name given on
// the command line is so created under exactly the bytes the user typed.
QString ArgumentToText(std::string_view bytes);
QByteArray TextToArgument(const QString& text);
