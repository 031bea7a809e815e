#pragma once

#include <QApplication>

#include <memory>

#include "ProgramStart.h"

// The window's application: the shared start-up (ProgramStart.h) with widgets. argc must outlive
// the application.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv, Platform platform);
