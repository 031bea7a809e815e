#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "fpcontrol/Seam.h"
#include "session/CommandErrors.h"

class QMessageBox;
class QWidget;

namespace trunc32 {

// The standard error box: what an exception that leaves an event handler becomes. No exception
// crosses the Qt event loop: every handler a user triggers runs inside RunGuarded.

// Runs handler; whatever it raises is presented with its error text (CommandErrors.h) and goes
// no further.
void RunGuarded(const std::function<void()>& handler);

// How an escaped error is presented: a modal critical message box by default; tests and the
// batch runner put their own in its place.
Seam<void(const QString& text)>& ErrorPresenter();

// The box the default presenter shows: critical icon, one OK button, and the application title
// as caption (the executable's file name, since the program sets none). A quoted part of the
// text longer than 81 characters shows its first and last 40 around "…", so the box stays on
// the screen; the presenter's other users get the text whole.
std::unique_ptr<QMessageBox> MakeErrorBox(const QString& text, QWidget* parent);

} // namespace trunc32
