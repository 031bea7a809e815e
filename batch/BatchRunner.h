#pragma once

#include <iosfwd>

#include "BatchOptions.h"

class TMainForm;

// Runs the steps against a window that is never shown, exactly as clicks on its controls would:
// selections through the radio groups, commands through their buttons. The error box prints to
// err and the commands' progress goes to err too (unless quiet). The report goes to the output
// file, or to out one line per line. Returns the exit status: ExitPassed when no line the run
// wrote is "Failed", ExitFailed when one is, ExitError when a command raised an error or the
// report could not be written (whether or not a line failed).
int RunBatch(TMainForm& form, const BatchOptions& options, std::ostream& out, std::ostream& err);

// The catalogue as --list prints it.
void PrintCatalogue(std::ostream& out);
