#!/usr/bin/env bash
# lintian finds nothing to say about the Debian package CPack builds: no error, no warning.
# usage: Lintian.sh <cpack> <build tree> <work folder>
set -uo pipefail

cpack=$1
build=$2
work=$3

source "$(dirname "$0")/PackageCommon.sh"
need_tools "$cpack" dpkg-shlibdeps lintian
build_package "$cpack" "$build" "$work"

lintian "$deb" >"$work/lintian.out" 2>"$work/lintian.err"
status=$?
cat "$work/lintian.out" "$work/lintian.err"
# As root (CI's user) lintian says so on standard error; that note is about the run, not the package.
grep -v -x 'running with root privileges is not recommended!' "$work/lintian.err" >"$work/lintian.notes"
[ "$status" = 0 ] || fail "lintian exited with $status"
[ ! -s "$work/lintian.out" ] && [ ! -s "$work/lintian.notes" ] || fail "lintian has something to say about $deb"
echo "ok: lintian says nothing about $deb"
