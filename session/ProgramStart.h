#pragma once

#include <QGuiApplication>

#include <memory>
#include <string>
#include <string_view>

namespace trunc32 {

// The start-up every program of the tool shares: the floating-point control first, then the Qt
// application with the tool's organisation and version.

// Where the application draws: the desktop, or Qt's offscreen platform (no display needed),
// always or unless QT_QPA_PLATFORM names another.
enum class Platform { Desktop, OffscreenByDefault, Offscreen };

// Before the application is made: the floating-point control, and the platform it will draw on.
void PrepareStart(Platform platform);

// Once it is made: the tool's organisation and version.
void NameApplication();

// A GUI application without widgets, for the programs that show no window. argc must outlive it.
std::unique_ptr<QGuiApplication> StartGuiApplication(int& argc, char** argv, Platform platform);

// A core application, for a run that draws nothing: no platform plugin and no font machinery,
// which a small stack or address space may not hold. argc must outlive it.
std::unique_ptr<QCoreApplication> StartCoreApplication(int& argc, char** argv);

// The version CMake's project() gives, "1.0.0.14".
const char* ProgramVersion();

// What --version prints, as GNU programs do: the program and its version, then the Qt it runs on.
std::string VersionText(std::string_view program);

} // namespace trunc32
