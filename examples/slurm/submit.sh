#!/bin/bash
# Queues a wide check as a job array of N shards and the merge that waits for them:
#   submit.sh N RESULTS [sbatch options --] trunc32bench-batch options
# e.g. submit.sh 16 grid -- --single all --precision all --round all --exhaustive single
# The shards' documents go to RESULTS/shards, the merged one to RESULTS/merged.json. Prints the
# merge's job id. Run a failed shard again alone with sbatch --array=K-1 and the same words.
set -euo pipefail
if [ $# -lt 3 ]; then
  sed -n '2,7s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
shards=$1 results=$2
shift 2
options=()
if [[ " $* " == *" -- "* ]]; then
  while [ "$1" != "--" ]; do options+=("$1"); shift; done
fi
[ "${1:-}" = "--" ] && shift
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$results/shards"
results=$(cd "$results" && pwd)
export TRUNC32_SHARDS="$shards" TRUNC32_SHARD_DIR="$results/shards" TRUNC32_MERGED="$results/merged.json"
array=$(sbatch --parsable "${options[@]}" --chdir="$results" --array="0-$((shards - 1))" --export=ALL "$here/shard.sbatch" "$@")
sbatch --parsable "${options[@]}" --chdir="$results" --dependency="afterok:${array%%;*}" --export=ALL "$here/merge.sbatch"
