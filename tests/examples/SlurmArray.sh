#!/bin/bash
# A single-node Slurm cluster of its own (munged, slurmctld and slurmd as root, their
# configuration under a temporary folder) runs examples/slurm's job array: a 4-shard exhaustive
# slice and its merge, which must equal the same slice run whole. Skipped (77) where the daemons
# cannot start, but never under CI=true.
#   SlurmArray.sh BATCH SOURCE_DIR
set -uo pipefail
batch=$1 source=$2
range=00000000:003FFFFF   # 2^22 patterns: four chunks, one per shard

skip() {
  echo "SKIP: $*"
  if [ "${CI:-}" = "true" ]; then
    echo "CI=true: the Slurm test must run here" >&2
    exit 1
  fi
  exit 77
}
fail() {
  echo "FAIL: $*" >&2
  for log in "$tmp"/*.log "$tmp"/results/*.out; do [ -f "$log" ] && { echo "--- $log"; tail -20 "$log"; }; done >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || skip "the daemons need root"
for program in munged slurmctld slurmd sbatch squeue scontrol sinfo; do
  command -v "$program" > /dev/null || skip "no $program (Debian's slurmctld, slurmd, slurm-client and munge)"
done

tmp=$(mktemp -d /tmp/trunc32-slurm.XXXXXX)
pids=()
cleanup() {
  # Only the daemons this test started, by their ids, and their folder.
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2> /dev/null
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
trap "exit 1" INT TERM HUP   # so that a timeout still cleans up

# Waits up to $1 seconds for the command after it to succeed.
await() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 5))); do "$@" > /dev/null 2>&1 && return 0; sleep 0.2; done
  return 1
}

# munged on a socket of its own, with a key of its own.
mkdir -m 700 "$tmp/munge"
dd if=/dev/urandom of="$tmp/munge/key" bs=1024 count=1 status=none
chmod 400 "$tmp/munge/key"
munged --foreground --force --key-file="$tmp/munge/key" --socket="$tmp/munge/socket" --pid-file="$tmp/munge/pid" \
  --log-file="$tmp/munged.log" --seed-file="$tmp/munge/seed" > "$tmp/munged.out.log" 2>&1 &
pids+=($!)
await 10 test -S "$tmp/munge/socket" || skip "munged did not start: $(tail -3 "$tmp/munged.log" "$tmp/munged.out.log" 2> /dev/null)"

# Two free ports for the daemons.
read -r ctldport dport < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')
node=$(hostname -s)
cpus=$(nproc)
mkdir -p "$tmp/state" "$tmp/spool" "$tmp/results"
export SLURM_CONF="$tmp/slurm.conf"
cat > "$SLURM_CONF" << CONF
ClusterName=trunc32test
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctldport
SlurmdPort=$dport
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$tmp/munge/socket
CredType=cred/munge
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd.pid
SlurmctldLogFile=$tmp/slurmctld.log
SlurmdLogFile=$tmp/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SlurmdParameters=config_overrides
ReturnToService=2
MpiDefault=none
MinJobAge=600
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=trunc32 Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
slurmctld -D -c -f "$SLURM_CONF" > "$tmp/slurmctld.out.log" 2>&1 &
pids+=($!)
await 20 scontrol ping || skip "slurmctld did not start: $(tail -3 "$tmp/slurmctld.log" "$tmp/slurmctld.out.log" 2> /dev/null)"
slurmd -D -f "$SLURM_CONF" -N "$node" > "$tmp/slurmd.out.log" 2>&1 &
pids+=($!)
idle() { sinfo -h -n "$node" -o %T | grep -qx idle; }
await 30 idle || skip "slurmd did not bring the node up: $(tail -3 "$tmp/slurmd.log" "$tmp/slurmd.out.log" 2> /dev/null)"

# The array and its merge, as a user queues them.
export TRUNC32_BATCH="$batch"
merge=$("$source/examples/slurm/submit.sh" 4 "$tmp/results" -- --exhaustive single --range "$range") || fail "submit.sh failed"
# Done, or stuck: a merge whose shards failed waits for ever.
settled() { ! squeue -h -o %i | grep -q . || squeue -h -o %R | grep -q DependencyNeverSatisfied; }
await 120 settled || fail "the jobs did not end in 2 minutes: $(squeue)"
state=$(scontrol show job "$merge" | grep -o 'JobState=[A-Z_]*')
[ "$state" = "JobState=COMPLETED" ] || fail "the merge job ended $state"
[ "$(ls "$tmp/results/shards")" = "$(printf 'shard-%d-of-4.json\n' 1 2 3 4)" ] || fail "the shards wrote $(ls "$tmp/results/shards")"

# The same slice whole, and the two compared check by check but for the times and the shards.
"$batch" --quiet --exhaustive single --range "$range" --format json --output "$tmp/whole.json" || fail "the whole run failed"
python3 - "$tmp/whole.json" "$tmp/results/merged.json" << 'PY' || fail "the merged document is not the whole run's"
import json, sys
whole, merged = (json.load(open(name)) for name in sys.argv[1:])
strip = lambda check: {k: v for k, v in check.items() if k not in ("seconds", "merged")}
assert [strip(c) for c in whole["validations"]] == [strip(c) for c in merged["validations"]], (whole["validations"], merged["validations"])
assert merged["validations"][0]["merged"]["shards"] == 4
assert [s["index"] for s in merged["shards"]] == [1, 2, 3, 4]
PY
echo "the 4 shards run by Slurm merged into the whole run's document"
