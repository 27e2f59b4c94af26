#!/bin/bash
# Takes docs/screenshot.png: the memo pad under Xvfb and openbox, a page of Japanese and
# English text in it. Needs a build (scripts/run.sh or scripts/test.sh makes one).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
exe="$root/build/app/pagememo"
[ -x "$exe" ] || { echo "build first: $exe is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
cp "$exe" "$work/pagememo"
printf '買い物メモ\r\n・牛乳\r\n・卵 1 パック\r\n\r\nCall Mr. Sato at 3 pm\r\nabout the pages demo.\r\n\x01\r\n' > "$work/pagememo.dat"
printf '[TMainForm]\r\nTop=20\r\nLeft=20\r\nWidth=251\r\nHeight=300\r\n' > "$work/pagememo.ini"

display=:$((RANDOM % 400 + 500))
Xvfb "$display" -screen 0 291x340x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
sleep 1
DISPLAY=$display XDG_RUNTIME_DIR="$work/run" "$work/pagememo" &
pid=$!
for _ in $(seq 50); do
  DISPLAY=$display xdotool search --pid "$pid" >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1
DISPLAY=$display import -window root "$root/docs/screenshot.png"
kill -TERM "$pid"
wait "$pid" || true
echo "wrote docs/screenshot.png"
