#!/bin/bash
# The array's shards merged into one document, once every task has succeeded (afterok). Its exit
# status is the whole run's: 1 when a candidate disagreed, 3 when a shard is missing or foreign.
#SBATCH --job-name=trunc32-merge
#SBATCH --output=%x-%j.out
set -uo pipefail
: "${TRUNC32_SHARD_DIR:?the folder of the shards}" "${TRUNC32_MERGED:?the merged document}"
exec "${TRUNC32_BATCH:-trunc32bench-batch}" --merge "$TRUNC32_SHARD_DIR" --format json --output "$TRUNC32_MERGED"
