#!/usr/bin/env bash
# Each man page has the sections a reader looks for, in the usual order, its exit statuses in a
# section of their own rather than among the options, and renders without a warning.
# usage: ManPages.sh <page.1.gz>...
set -uo pipefail

fail() {
  echo "FAIL: $*"
  exit 1
}

expected='NAME
SYNOPSIS
DESCRIPTION
OPTIONS
EXIT STATUS
FILES
EXAMPLES
SEE ALSO'
for page in "$@"; do
  source=$(zcat "$page") || fail "cannot read $page"
  sections=$(sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' <<<"$source")
  [ "$sections" = "$expected" ] || fail "$page has the sections: $(tr '\n' '|' <<<"$sections")"
  options=$(sed -n '/^\.SH OPTIONS$/,/^\.SH /p' <<<"$source" | grep -v '^\.SH')
  ! grep -qi '^\.SS.*exit status' <<<"$options" || fail "$page has the exit status among its options"
  status=$(sed -n '/^\.SH "EXIT STATUS"$/,/^\.SH /p' <<<"$source")
  grep -qx '2' <<<"$status" && grep -q 'bad usage' <<<"$status" || fail "$page: EXIT STATUS lacks 2, bad usage"
  grep -q '^\.BR trunc32bench' <<<"$(sed -n '/^\.SH "SEE ALSO"$/,$p' <<<"$source")" || fail "$page: SEE ALSO names no other page"
  warnings=$(groff -man -ww -z <<<"$source" 2>&1)
  [ -z "$warnings" ] || fail "$page: groff warns: $warnings"
  echo "ok: $page"
done
