#pragma once

#include <QApplication>

#include <memory>

// The start-up every program of the tool shares: the floating-point control first, then the Qt
// application with the tool's organisation and version.

// Where the application draws: the desktop, or Qt's offscreen platform (no display needed),
// always or unless QT_QPA_PLATFORM names another.
enum class Platform { Desktop, OffscreenByDefault, Offscreen };

// argc must outlive the application.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv, Platform platform);

// The version CMake's project() gives, "1.0.0.14".
const char* ProgramVersion();
