#!/bin/bash
# Runs a command on an X server of its own with a window manager, as on a desktop: the GUI
# test's windows are managed windows, whose focus is the window manager's to give, and without
# one Wine waits two seconds for each such window to be withdrawn when it goes. Without Xvfb
# or openbox the command runs on the display it was given.
#
#   OnDesktop.sh <command> [<argument>...]
set -euo pipefail
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v openbox >/dev/null 2>&1; then
  exec "$@"
fi
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || {
  echo "Xvfb did not start" >&2
  exit 1
}
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
openbox >/dev/null 2>&1 &
pids+=($!)
# The window manager has set itself up once it answers a change of the number of desktops
# (openbox starts with 4): a window mapped before then would never be managed.
for _ in $(seq 100); do
  xdotool set_num_desktops 2 2>/dev/null || true
  [ "$(xdotool get_num_desktops 2>/dev/null)" = 2 ] && break
  sleep 0.05
done
status=0
"$@" || status=$?
exit "$status"
