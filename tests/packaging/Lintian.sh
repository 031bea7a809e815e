#!/usr/bin/env bash
# lintian finds nothing to say about the Debian package CPack builds: no error, no warning.
# usage: Lintian.sh <cpack> <build tree> <work folder>
set -uo pipefail

cpack=$1
build=$2
work=$3

fail() {
  echo "FAIL: $*"
  exit 1
}

for tool in "$cpack" dpkg-shlibdeps lintian; do
  if ! command -v "$tool" >/dev/null; then
    [ "${CI:-}" = true ] && fail "$tool is not installed (scripts/packages.sh lists it)"
    echo "SKIP: $tool is not installed (scripts/packages.sh lists it)"
    exit 77
  fi
done

rm -rf "$work"
mkdir -p "$work"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${#debs[@]} packages: ${debs[*]}"

lintian "${debs[0]}" >"$work/lintian.out" 2>"$work/lintian.err"
status=$?
cat "$work/lintian.out" "$work/lintian.err"
# As root (CI's user) lintian says so on standard error; that note is about the run, not the package.
grep -v -x 'running with root privileges is not recommended!' "$work/lintian.err" >"$work/lintian.notes"
[ "$status" = 0 ] || fail "lintian exited with $status"
[ ! -s "$work/lintian.out" ] && [ ! -s "$work/lintian.notes" ] || fail "lintian has something to say about ${debs[0]}"
echo "ok: lintian says nothing about ${debs[0]}"
