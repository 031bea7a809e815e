#!/bin/sh
# Fails when a program would load Qt Widgets: in the transitive closure of what it needs, or, once
# run, among the files the loader opened (the platform plugin included).
# Usage: check_loads_no_widgets.sh PROGRAM [ARGUMENT...]
program=$1
shift
closure=$(ldd "$program") || { echo "cannot read $program"; exit 1; }
if printf '%s\n' "$closure" | grep -q 'libQt6Widgets'; then
  echo "$program needs Qt Widgets:"
  printf '%s\n' "$closure" | grep 'libQt6Widgets'
  exit 1
fi
[ "$#" -eq 0 ] && { echo "$program needs no Qt Widgets library"; exit 0; }
opened=$(mktemp) && trap 'rm -f "$opened"' EXIT
QT_QPA_PLATFORM=offscreen LD_DEBUG=files LD_DEBUG_OUTPUT="$opened" "$program" "$@" >/dev/null 2>&1
files=$(cat "$opened".* 2>/dev/null; rm -f "$opened".*)
[ -n "$files" ] || { echo "the loader said nothing about $program"; exit 1; }
if printf '%s\n' "$files" | grep -q 'file=.*libQt6Widgets'; then
  echo "$program $* loaded Qt Widgets"
  exit 1
fi
echo "$program $* ran without loading Qt Widgets"
