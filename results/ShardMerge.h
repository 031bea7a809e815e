#pragma once

#include <vector>

#include "results/RunDocument.h"
#include "results/RunRecord.h"

namespace trunc32 {

// The documents of one run's shards (--shard K/N, each K once) joined into the record the whole
// run would have made: each check's counts and inputs checked summed, its first disagreements the
// lowest of the shards', its time the longest shard's (and their sum beside it), every shard's
// context kept. Raises Exception naming the document when one is not a shard's, holds more than
// wide checks, belongs to another run (another run identifier, routine's code or setting) or
// repeats a shard, and naming the shard when one is missing.
RunRecord MergeShards(const std::vector<RunDocument>& documents);

} // namespace trunc32
