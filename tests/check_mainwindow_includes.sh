#!/bin/sh
# Fails when a file outside the window includes a file of mainwindow/: the window's own folder,
# the program's entry and the window's tests and programs (given) may; nothing else may.
# Usage: check_mainwindow_includes.sh ROOT ALLOWED...
root=$1
shift
cd "$root" || exit 1
status=0
checked=0
for file in $(find . -path ./build -prune -o -path './build-*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||'); do
  checked=$((checked + 1))
  case "$file" in mainwindow/*|main.cpp) continue ;; esac
  grep -q '^#include "mainwindow/' "$file" || continue
  allowed=no
  for window in "$@"; do [ "$file" = "$window" ] && allowed=yes; done
  if [ "$allowed" = no ]; then
    echo "$file includes the window:"
    grep -n '^#include "mainwindow/' "$file" | sed 's/^/  /'
    status=1
  fi
done
[ "$checked" -gt 0 ] || { echo "no source file found under $root"; exit 1; }
[ "$status" -eq 0 ] && echo "of $checked files, only the window's include mainwindow/"
exit "$status"
