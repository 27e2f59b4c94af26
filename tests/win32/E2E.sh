#!/bin/bash
# The Windows program end to end under Wine, on an X server of its own: start it beside a
# fresh page file, type a page, flip with Ctrl+N, type another, close with Esc, and check
# the page file's bytes and the settings the exit wrote. With "session", the end of the
# session ends it instead of Esc, and the pages and settings are written all the same.
#
#   E2E.sh <pagememo.exe> <wine-run.sh> [session]
#
# Skips (exit 77, the reason on standard output) where Xvfb, xdotool or the test run's Wine
# prefix are missing.
set -euo pipefail
exe=$(realpath "$1")
wine_run=$(realpath "$2")
ending=${3:-esc}
skip() {
  echo "skipped: $*"
  exit 77
}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || skip "no Wine prefix (scripts/test-windows.sh makes one)"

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
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# A display of its own: Xvfb picks a free number and writes it out.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
if command -v openbox >/dev/null 2>&1; then
  openbox >/dev/null 2>&1 &
  pids+=($!)
fi

# The program keeps its page file and settings beside itself.
cp "$exe" "$work/pagememo.exe"
(cd "$work" && exec "$wine_run" ./pagememo.exe) >"$work/output" 2>&1 &
app=$!
pids+=($app)

window=""
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name 'テンプレート' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no main window; the program said: $(cat "$work/output")"
# A click into the page gives it the keys.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
sleep 0.3
xdotool type --delay 30 first
xdotool key ctrl+n
sleep 0.2
xdotool type --delay 30 second
sleep 0.2
if [ "$ending" = session ]; then
  # Wine's end of the session: WM_QUERYENDSESSION, then WM_ENDSESSION, to every window.
  "$wine_run" wineboot --end-session >/dev/null 2>&1 || true
else
  xdotool key Escape
fi

for _ in $(seq 200); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "the program did not end after Esc"
wait "$app" || fail "the program ended with $?: $(cat "$work/output")"

printf 'first\r\n\001\r\nsecond\r\n\001\r\n' >"$work/expected.dat"
cmp "$work/expected.dat" "$work/pagememo.dat" || fail "page file: $(od -c "$work/pagememo.dat" | head)"
printf '[TMainForm]\r\nTop=346\r\nLeft=198\r\nWidth=251\r\nHeight=300\r\n' >"$work/expected.ini"
cmp "$work/expected.ini" "$work/pagememo.ini" || fail "settings: $(od -c "$work/pagememo.ini" | head)"
echo "passed"
