#!/usr/bin/env bash
# The AppStream metainfo as built passes appstreamcli's validation without the network, and
# names the version and the desktop entry the build installs beside it.
# usage: AppStream.sh <metainfo file> <version>
set -uo pipefail

if ! command -v appstreamcli >/dev/null; then
  [ "${CI:-}" = true ] && { echo "FAIL: appstreamcli is not installed"; exit 1; }
  echo "SKIP: appstreamcli is not installed (scripts/packages.sh lists appstream)"
  exit 77
fi
report=$(appstreamcli validate --no-net --pedantic "$1" 2>&1)
status=$?
echo "$report"
[ "$status" = 0 ] || { echo "FAIL: appstreamcli validate --no-net $1 (exit $status)"; exit 1; }
grep -q "<release version=\"$2\"" "$1" || { echo "FAIL: $1 has no release $2"; exit 1; }
grep -q '<launchable type="desktop-id">trunc32bench.desktop</launchable>' "$1" || { echo "FAIL: $1 launches no trunc32bench.desktop"; exit 1; }
echo "ok: $1"
