#pragma once

#include <QApplication>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "session/ProgramStart.h"
#include "routines/RoutineOptions.h"

namespace trunc32 {

// The window's application: the shared start-up (ProgramStart.h) with widgets. argc must outlive
// the application.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv, Platform platform);

// What the window's command line asks for: the window, or an answer without one. Qt's own options
// (-platform, -style, ...) open the window; QApplication takes them.
struct WindowCommandLine {
    enum class Action { OpenWindow, Help, Version, BadUsage };
    Action action = Action::OpenWindow;
    std::string message;   // for BadUsage: what was wrong
    RoutineOptions routines;   // --routine, --routine-flags and --routine-cache
    std::vector<std::string> forQt;   // the other words, for QApplication: a routine's value is no option of Qt's
};
WindowCommandLine ReadWindowCommandLine(const std::vector<std::string>& arguments);

// Loads each of the users' routines on its own, before the window is made: one that cannot be
// loaded shows the error box (the runner's message) and the window opens without it.
void LoadWindowRoutines(const RoutineOptions& options);

// What trunc32bench --help prints.
std::string WindowUsage();

} // namespace trunc32
