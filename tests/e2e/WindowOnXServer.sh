#!/usr/bin/env bash
# The real executable under a real X server (no window manager): the window by its caption and
# client size, "Develop" on a non-number raising the error box as a window of its own, Enter
# dismissing it, the close button ending the program with exit code 0.
# usage: WindowOnXServer.sh <trunc32bench> <artefact directory>
set -uo pipefail

executable=$1
artefacts=$2
caption='Trunc32 Benchmark & Validation for Quorvix Version 1.0'
title=$(basename "$executable")   # the application title: the executable's file name

for tool in Xvfb xdotool xwininfo import; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/packages.sh lists it)"
    exit 77
  fi
done

mkdir -p "$artefacts"
rm -f "$artefacts"/*.png
workdir=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  import -window root "$artefacts/failure.png" 2>/dev/null && echo "screen kept in $artefacts/failure.png"
  exit 1
}

# Xvfb picks a free display itself and writes its number to fd 3, so parallel tests never collide.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$workdir/display" 2>"$workdir/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$workdir/display" ] && break; sleep 0.1; done
[ -s "$workdir/display" ] || { cat "$workdir/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$workdir/display")"
echo "display $DISPLAY"

# Waits up to 20 s for a visible window whose name matches the pattern; prints its id.
window_named() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

gone() {
  for _ in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}

# Clicks at client coordinates of a window.
click_at() {
  xdotool mousemove --sync --window "$1" "$2" "$3" click 1
}

env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb "$executable" >"$workdir/app.log" 2>&1 &
app_pid=$!

main=$(window_named "^${caption}\$") || fail "no window captioned \"$caption\""
geometry=$(xwininfo -id "$main")
width=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
height=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")
[ "$width" = 690 ] && [ "$height" = 570 ] || fail "client area ${width}x${height}, not 690x570"
echo "main window $main, client area ${width}x${height}"

xdotool windowfocus --sync "$main"
# XEdit at 24, 72, 121 x 21: click into it, replace its text.
click_at "$main" 84 82
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 'not a number'
# DevelopButton at 48, 144, 75 x 25.
click_at "$main" 85 156

box=$(window_named "^${title}\$") || fail "no error box titled \"$title\" after Develop"
[ "$box" != "$main" ] || fail "the error box is not a window of its own"
sleep 0.3
import -window root "$artefacts/error-box.png"
echo "error box $box, screen kept in $artefacts/error-box.png"

xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers Return
gone "^${title}\$" || fail "Enter did not dismiss the error box"

import -window root "$artefacts/window.png"
xdotool windowfocus --sync "$main"
# CloseBitBtn at 592, 520, 75 x 25.
click_close_and_expect_exit() {
  local tenths=$1 what=$2
  click_at "$main" 629 532
  local status=""
  for _ in $(seq "$tenths"); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      wait "$app_pid"
      status=$?
      break
    fi
    sleep 0.1
  done
  [ -n "$status" ] || fail "the close button did not end the program $what"
  app_pid=""
  [ "$status" = 0 ] || { cat "$workdir/app.log"; fail "exit code $status $what, not 0"; }
  echo "closed $what with exit code 0"
}
click_close_and_expect_exit 100 "at rest"

# Close during Validate All (two minutes of checks): the run stops at its next check and the
# program ends within a few seconds of the click.
env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb "$executable" >"$workdir/app.log" 2>&1 &
app_pid=$!
main=$(window_named "^${caption}\$") || fail "no window captioned \"$caption\" the second time"
xdotool windowfocus --sync "$main"
# ValidateAllButton at 480, 408, 89 x 33.
click_at "$main" 524 424
sleep 2
kill -0 "$app_pid" 2>/dev/null || fail "the program ended during Validate All"
click_close_and_expect_exit 50 "during Validate All"
