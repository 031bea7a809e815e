#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace trunc32 {

// What an error that ends a command becomes for the user: the window shows it in its error box,
// the runner prints it.

// The text: the message with a full stop appended when its last character's code lies above
// that of the full stop.
QString ErrorBoxText(const QString& message);

// Runs command; the text of the error it raised, or none when it ended normally.
std::optional<QString> CommandError(const std::function<void()>& command);

} // namespace trunc32
