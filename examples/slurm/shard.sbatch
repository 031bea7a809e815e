#!/bin/bash
# One shard of a wide check per task of a Slurm job array (submit.sh queues it and the merge).
# Task i runs --shard i+1/N and writes its document into the shards' folder; a shard that found
# disagreements still succeeds (its document says so, and the merge's status), an error fails the
# task and leaves no document, so that the merge waits and the task can be run again alone.
#SBATCH --job-name=trunc32-shard
#SBATCH --output=%x-%A_%a.out
set -uo pipefail
: "${TRUNC32_SHARDS:?the number of shards}" "${TRUNC32_SHARD_DIR:?the folder of the shards}"
shard=$((SLURM_ARRAY_TASK_ID + 1))
document="$TRUNC32_SHARD_DIR/shard-$shard-of-$TRUNC32_SHARDS.json"
"${TRUNC32_BATCH:-trunc32bench-batch}" "$@" --shard "$shard/$TRUNC32_SHARDS" --quiet --format json --output "$document.part"
status=$?
if [ "$status" -gt 1 ]; then
  rm -f "$document.part"
  exit "$status"
fi
mv -f "$document.part" "$document"
