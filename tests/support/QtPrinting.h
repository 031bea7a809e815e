#pragma once

#include <QString>

#include <ostream>

namespace trunc32 {

// Test failures show Qt texts as text, not as bytes.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

} // namespace trunc32
