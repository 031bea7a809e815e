#pragma once

#include <iosfwd>

#include "batch/BatchOptions.h"
#include "batch/ValidationGrid.h"
#include "results/RunRecord.h"

namespace trunc32 {

class Session;

// Runs the steps on the session over the run's settings and rounds, exactly as the window's
// clicks would: a selection as a click on its item, a command as a click on its button. What the
// error box would show prints to err and goes into the record's errors; the progress goes to err
// (only the failures' reasons with --quiet); --develop results and the wide commands' lines go to
// human. The results go into record, and with --precision all or --round all the validations
// into grid under the pass's setting.
void RunSteps(Session& session, const BatchOptions& options, std::ostream& human, std::ostream& err, RunRecord& record, ValidationGrid& grid);

} // namespace trunc32
