#!/bin/sh
# Fails when a program would load the widgets library: its needed libraries, followed through
# every library they need in turn.
# Usage: check_no_widgets_loaded.sh PROGRAM...
status=0
for program in "$@"; do
  loaded=$(ldd "$program") || { echo "cannot read the libraries of $program"; exit 1; }
  printf '%s\n' "$loaded" | grep -q 'libQt6Core' || { echo "no Qt library found for $program"; exit 1; }
  if printf '%s\n' "$loaded" | grep -q 'libQt6Widgets'; then
    echo "$program loads the widgets library"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "no widgets library in $# programs"
exit "$status"
