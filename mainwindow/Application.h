#pragma once

#include <QApplication>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The start-up every program of the tool shares: the floating-point control first, then the Qt
// application with the tool's organisation and version.

// Where the application draws: the desktop, or Qt's offscreen platform (no display needed),
// always or unless QT_QPA_PLATFORM names another.
enum class Platform { Desktop, OffscreenByDefault, Offscreen };

// argc must outlive the application.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv, Platform platform);

// The version CMake's project() gives, "1.0.0.14".
const char* ProgramVersion();

// What --version prints, as GNU programs do: the program and its version, then the Qt it runs on.
std::string VersionText(std::string_view program);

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
