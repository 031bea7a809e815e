// The program entry: floating-point control first, then the application, the window and the loop.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "mainwindow/Application.h"
#include "mainwindow/MainUnit.h"

using namespace trunc32;

namespace {

// An answer that did not reach standard output (a full disk, a closed pipe) is an error.
int Answer(const std::string& text)
{
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0 || std::fclose(stdout) != 0) {
        std::fprintf(stderr, "trunc32bench: cannot write to standard output: %s\n", std::strerror(errno));
        return 3;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before QApplication exists, so no display is needed for them.
    WindowCommandLine commandLine = ReadWindowCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (commandLine.action) {
    case WindowCommandLine::Action::Help: return Answer(WindowUsage());
    case WindowCommandLine::Action::Version: return Answer(VersionText("trunc32bench"));
    case WindowCommandLine::Action::BadUsage: std::cerr << "trunc32bench: " << commandLine.message << "\n\n" << WindowUsage(); return 2;
    case WindowCommandLine::Action::OpenWindow: break;
    }
    std::vector<char*> qtWords{argv[0]};
    for (std::string& word : commandLine.forQt)
        qtWords.push_back(word.data());
    qtWords.push_back(nullptr);
    int qtArgc = static_cast<int>(qtWords.size()) - 1;
    const auto application = StartApplication(qtArgc, qtWords.data(), Platform::Desktop);
    LoadWindowRoutines(commandLine.routines);
    TMainForm form;
    form.show();
    return application->exec();
}
