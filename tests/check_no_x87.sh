#!/bin/sh
# Fails when a compiled object holds an x87 instruction. Compiled code that runs candidates must
# leave every x87 instruction to the assembly leaves: a fault left pending by a candidate fires at
# the next waiting x87 instruction, and compiled code cannot be unwound from there.
status=0
for object in "$@"; do
  hits=$(objdump -d --no-show-raw-insn "$object" \
    | awk -F'\t' 'NF >= 2 && $1 ~ /^ *[0-9a-f]+:$/ { split($2, word, " "); if (word[1] ~ /^(f[a-z0-9]+|wait)$/) print "  " $0 }')
  if [ -n "$hits" ]; then
    echo "x87 instructions in $object:"
    echo "$hits"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "no x87 instruction in $# compiled objects"
exit "$status"
