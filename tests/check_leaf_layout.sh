#!/bin/sh
# The layout the timings rely on: in every program, the leaf section starts a page, and every
# candidate or reference leaf that loads the control word lies in its first page, at the same
# offset from the section's start in every program, whatever else each one links.
# usage: check_leaf_layout.sh program...
status=0
reference=""
for program in "$@"; do
  start=$(readelf -SW "$program" | awk '$2 == "trunc32_asm" { print $4 } $3 == "trunc32_asm" { print $5 }')
  if [ -z "$start" ]; then
    echo "$program: no section trunc32_asm"; status=1; continue
  fi
  if [ $((0x$start % 4096)) -ne 0 ]; then
    echo "$program: trunc32_asm starts at 0x$start, not at a page"; status=1
  fi
  # Leaves named as candidates or references that hold an FLDCW.
  leaves=$(objdump -d --no-show-raw-insn -j trunc32_asm "$program" \
    | awk '/^[0-9a-f]+ <[^>]+>:$/ { name = substr($2, 2, length($2) - 3) }
           /\tfldcw/ && name ~ /^(Trunc32(Extended|Double|Single)|RtlTrunc)/ { print name }' | sort -u)
  if [ -z "$leaves" ]; then
    echo "$program: no leaf that loads the control word"; status=1; continue
  fi
  # Decimal addresses and sizes: name, offset from the section's start, end.
  offsets=$(nm -S -t d --defined-only "$program" | awk -v start=$((0x$start)) -v leaves="$leaves" '
    BEGIN { n = split(leaves, list, "\n"); for (i = 1; i <= n; ++i) wanted[list[i]] = 1 }
    ($4 in wanted) { printf "%s %d %d\n", $4, $1 - start, $1 - start + $2 }' | sort)
  if [ "$(echo "$offsets" | wc -l)" -ne "$(echo "$leaves" | wc -l)" ]; then
    echo "$program: nm gave no address and size for some of: $leaves"; status=1; continue
  fi
  bad=$(echo "$offsets" | awk '$2 < 0 || $3 > 4096')
  if [ -n "$bad" ]; then
    echo "$program: leaves outside the section's first page (name, offset, end):"; echo "$bad"; status=1
  fi
  if [ -z "$reference" ]; then
    reference="$offsets"; first="$program"
  elif [ "$offsets" != "$reference" ]; then
    echo "$program: the leaves sit elsewhere than in $first:"
    echo "$offsets" | diff - "$(printf '%s\n' "$reference" > "${TMPDIR:-/tmp}/leaf_layout.$$"; echo "${TMPDIR:-/tmp}/leaf_layout.$$")"
    rm -f "${TMPDIR:-/tmp}/leaf_layout.$$"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "$(echo "$reference" | wc -l) control-word leaves at the same offsets of a page-aligned section in $# programs"
exit "$status"
