#pragma once

#include <iosfwd>

#include "batch/BatchOptions.h"

namespace trunc32 {

// --merge: reads the shards' documents (a folder's .json files, in their names' order), joins them
// (MergeShards) and writes the whole run's document in the --format to the --output (standard
// output by default). The status is the merged run's (ExitStatusOf); ExitError when a document
// cannot be read or does not belong (it is named on err, nothing is written).
int RunMergeCommand(const BatchOptions& options, std::ostream& out, std::ostream& err);

} // namespace trunc32
