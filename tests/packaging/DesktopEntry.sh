#!/usr/bin/env bash
# The desktop entry as built passes desktop-file-validate without an error, warning or hint.
# usage: DesktopEntry.sh <trunc32bench.desktop>
set -uo pipefail

if ! command -v desktop-file-validate >/dev/null; then
  [ "${CI:-}" = true ] && { echo "FAIL: desktop-file-validate is not installed"; exit 1; }
  echo "SKIP: desktop-file-validate is not installed (scripts/packages.sh lists desktop-file-utils)"
  exit 77
fi
report=$(desktop-file-validate "$1" 2>&1)
status=$?
echo "$report"
[ "$status" = 0 ] && [ -z "$report" ] || { echo "FAIL: desktop-file-validate $1 (exit $status)"; exit 1; }
echo "ok: $1"
