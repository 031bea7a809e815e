#!/usr/bin/env bash
# Every TRUNC32_ variable the programs read is named on the runner's page.
# usage: ManPageEnvironment.sh <page.1.gz> <source folder>
set -uo pipefail

page=$(zcat "$1") || { echo "FAIL: cannot read $1"; exit 1; }
cd "$2" || { echo "FAIL: no source folder $2"; exit 1; }
read=$(grep -rhoE --include='*.cpp' --include='*.h' 'getenv\("TRUNC32_[A-Z0-9_]*"\)' --exclude-dir=tests --exclude-dir=bench \
  --exclude-dir='build*' . | sed -E 's/.*"(.*)".*/\1/' | sort -u)
[ -n "$read" ] || { echo "FAIL: no TRUNC32_ variable found in $2"; exit 1; }
status=0
for name in $read; do
  if grep -qx "\.B $name" <<<"$page"; then
    echo "ok: $name"
  else
    echo "FAIL: $1 does not name $name"
    status=1
  fi
done
exit $status
