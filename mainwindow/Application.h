#pragma once

#include <QApplication>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "session/ProgramStart.h"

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
};
WindowCommandLine ReadWindowCommandLine(const std::vector<std::string>& arguments);

// What trunc32bench --help prints.
std::string WindowUsage();

} // namespace trunc32
