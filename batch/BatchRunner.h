#pragma once

#include <iosfwd>

#include "batch/BatchOptions.h"

namespace trunc32 {

class Session;

// Runs the steps on a started session, exactly as the window's clicks would: a selection as a
// click on its item, a command as a click on its button. What the error box would show prints to
// err, and the commands' progress goes to err too (unless quiet). The report goes to the output
// file, or to out one line per line. Returns the exit status, from the run's results: ExitPassed
// when no candidate failed, ExitFailed when a validation or a candidate's kernel run failed,
// ExitError when a command raised an error or the report could not be written (whether or not a
// candidate failed).
int RunBatch(Session& session, const BatchOptions& options, std::ostream& out, std::ostream& err);

// Loads the options' routines into the process's registry, all or none, then checks the
// selections that may name them. Returns ExitPassed, or ExitUsage for a bad value (a malformed
// --routine, an unknown type or contract, a name clash, an unknown candidate) and ExitError for
// a file that cannot be used, the message on err.
int LoadBatchRoutines(const BatchOptions& options, std::ostream& err);

// The catalogue as --list prints it; a loaded routine with its file, symbol, contract and code.
void PrintCatalogue(std::ostream& out);

// --list in the options' format: the text above, or the catalogue's JSON or CSV document. Returns
// ExitPassed, or ExitUsage for a format with no catalogue, the message on err.
int ListCatalogue(const BatchOptions& options, std::ostream& out, std::ostream& err);

} // namespace trunc32
