#!/bin/sh
# Fails when an engine object needs a symbol that the widgets or print-support libraries define:
# the engines run without a window, in the runner's threads as in the window.
# Usage: check_no_widgets.sh LIBRARY... -- OBJECT...
libraries=""
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do libraries="$libraries $1"; shift; done
shift
defined=$(mktemp) && trap 'rm -f "$defined"' EXIT
for library in $libraries; do nm -D --defined-only "$library" | awk '{ sub(/@.*/, "", $NF); print $NF }'; done | sort -u > "$defined"
[ -s "$defined" ] || { echo "no symbols read from:$libraries"; exit 1; }
status=0
for object in "$@"; do
  needed=$(nm --undefined-only "$object") || { echo "cannot read $object"; exit 1; }
  hits=$(printf '%s\n' "$needed" | awk 'NF { print $NF }' | sort -u | comm -12 - "$defined")
  if [ -n "$hits" ]; then
    echo "$object needs widgets or printing:"
    echo "$hits" | c++filt | sed 's/^/  /'
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "no widget or print-support symbol in $# engine objects"
exit "$status"
