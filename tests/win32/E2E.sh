#!/bin/bash
# The Windows program end to end under Wine, on an X server of its own, in one of these modes:
#   esc      start it beside a fresh page file, type a page, flip with Ctrl+N, type another,
#            close with Esc, and check the page file's bytes and the settings the exit wrote;
#   session  the same, but the end of the session ends it instead of Esc;
#   second   a second copy started while the first runs ends at once and touches nothing, and
#            the first goes on with its text and its one window;
#   undo     Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z through the program's own keys: each page takes back
#            and makes again its own edits, made before flips to the other page and back;
#   shade    the shade box rolls the window up to its title bar and down again, a left drag on
#            the title moves it without resizing it, and a window closed rolled up stores the
#            new place at the title bar's height and opens there, rolled up, at the next start,
#            with its page, which shows when the shade box rolls it down;
#   notice   an autosave fails while the user types on: its notice comes up as the typing
#            resumes after a pause, the keyboard focus stays with the main window, every key
#            reaches the page and none dismisses the notice, and a click on its OK closes it;
#   frame    the title bar and the frame on screen are the Linux program's, pixel for pixel
#            (the text areas are left out: the fonts differ), and both programs store the
#            same geometry; with a file name after the Linux program, a screenshot of the
#            Windows program is written there as well;
#   frame2   the same at twice the density: the Windows program at 192 dots per inch, the
#            Linux program at a device pixel ratio of 2, each frame drawn in squares of 2 x 2
#            pixels, and the geometry stored in logical pixels.
#
#   E2E.sh <pagememo.exe> <wine-run.sh> [esc | session | second | undo | shade | notice |
#                                            frame[2] <linux pagememo> [<png>]]
#
# Skips (exit 77, the reason on standard output) where Xvfb, xdotool, ImageMagick, the test
# run's Wine prefix, (notice) openbox and xprop or (frame) the Linux program are missing.
set -euo pipefail
exe=$(realpath "$1")
wine_run=$(realpath "$2")
mode=${3:-esc}
skip() {
  echo "skipped: $*"
  exit 77
}
# The frame modes' density: 1 or 2 device pixels a logical pixel.
factor=1
[ "$mode" = frame2 ] && factor=2 mode=frame
tools=(Xvfb xdotool)
[ "$mode" = frame ] && tools+=(import convert compare)
# What the window manager does with the focus is what the notice is tested against.
[ "$mode" = notice ] && tools+=(openbox xprop)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || skip "no Wine prefix (scripts/test-windows.sh makes one)"
if [ "$mode" = frame ]; then
  linux_exe=${4:-}
  [ -x "$linux_exe" ] || skip "no Linux program at '$linux_exe' to compare with (scripts/test.sh builds it first)"
  linux_exe=$(realpath "$linux_exe")
  shot=${5:-}
fi

work=$(mktemp -d)
pids=()
# The Wine prefix's density setting, while a frame mode has it changed: "none" or its value.
density_had=""
desktop='HKCU\Control Panel\Desktop'
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  if [ "$density_had" = none ]; then
    "$wine_run" reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1 || true
  elif [ -n "$density_had" ]; then
    "$wine_run" reg add "$desktop" /v LogPixels /t REG_DWORD /d "$density_had" /f >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
# until <tenths of a second> <command...>: true once the command succeeds.
until_ok() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# A display of its own: Xvfb picks a free number and writes it out. Twice the density needs
# room for two windows of twice the size.
screen=1024x768
[ "$factor" = 1 ] || screen=1280x800
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
until_ok 100 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
# The window manager has set itself up once it answers a change of the number of desktops
# (openbox starts with 4): a window mapped before then would never be managed.
wm_answers() {
  xdotool set_num_desktops 2 2>/dev/null || true
  [ "$(xdotool get_num_desktops 2>/dev/null)" = 2 ]
}
if command -v openbox >/dev/null 2>&1; then
  openbox >/dev/null 2>&1 &
  pids+=($!)
  until_ok 100 wm_answers || fail "openbox did not set itself up"
fi

AppTitle='テンプレート'
Separator=$'\001\r\n'
# The settings of a window at this place and size: settings <left> <top> <width> <height>.
settings() {
  printf '[TMainForm]\r\nTop=%s\r\nLeft=%s\r\nWidth=%s\r\nHeight=%s\r\n' "$2" "$1" "$3" "$4"
}

# start_copy <folder>: starts a copy of the program in the folder, which keeps its page file
# and settings beside itself; its process id is left in $app.
start_copy() {
  mkdir -p "$1"
  cp "$exe" "$1/pagememo.exe"
  (cd "$1" && exec "$wine_run" ./pagememo.exe) >"$1/output" 2>&1 &
  app=$!
  pids+=("$app")
}
# The program's visible main windows, one a line.
main_windows() {
  xdotool search --onlyvisible --name "$AppTitle" 2>/dev/null || true
}
# main_window <folder>: waits for the main window and leaves its id in $window.
main_window() {
  window=""
  for _ in $(seq 300); do
    window=$(main_windows | head -n1)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  fail "no main window; the program said: $(cat "$1/output")"
}
# The window's place and size on screen: "X Y WIDTH HEIGHT".
geometry() {
  # shellcheck disable=SC2034
  local X Y WIDTH HEIGHT SCREEN WINDOW # all set by the eval
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}
# settled <window> <geometry>: whether the window stands there within two seconds.
settled() {
  until_ok 20 test "$(geometry "$1")" = "$2"
}
# click_at <window> <x> <y>: a left click at a point of the window.
click_at() {
  local g
  read -r -a g <<<"$(geometry "$1")"
  xdotool mousemove $((g[0] + $2)) $((g[1] + $3)) click 1
}
# A click into the page gives it the keys.
focus_page() {
  local g
  read -r -a g <<<"$(geometry "$1")"
  click_at "$1" $((g[2] / 2)) $((g[3] / 2))
  sleep 0.3
}
# ends <pid> <folder> <what>: the program ends with status 0 after what was done to it.
ends() {
  until_ok 200 eval "! kill -0 $1 2>/dev/null" || fail "the program did not end after $3"
  wait "$1" || fail "the program ended with $? after $3: $(cat "$2/output")"
}
# same_bytes <expected bytes> <file> <what>
same_bytes() {
  printf '%s' "$1" >"$work/expected"
  cmp "$work/expected" "$2" || fail "$3: $(od -c "$2" | head)"
}
# same_settings <left> <top> <width> <height> <file> <what>
same_settings() {
  settings "$1" "$2" "$3" "$4" >"$work/expected"
  cmp "$work/expected" "$5" || fail "$6: $(od -c "$5" | head)"
}

case "$mode" in
esc | session)
  start_copy "$work"
  main_window "$work"
  focus_page "$window"
  xdotool type --delay 30 first
  xdotool key ctrl+n
  sleep 0.2
  xdotool type --delay 30 second
  sleep 0.2
  if [ "$mode" = session ]; then
    # Wine's end of the session: WM_QUERYENDSESSION, then WM_ENDSESSION, to every window.
    "$wine_run" wineboot --end-session >/dev/null 2>&1 || true
  else
    xdotool key Escape
  fi
  ends "$app" "$work" "$mode"
  same_bytes "first"$'\r\n'"${Separator}second"$'\r\n'"$Separator" "$work/pagememo.dat" "page file"
  same_settings 198 346 251 300 "$work/pagememo.ini" "settings"
  ;;

second)
  pages="kept"$'\r\n'"$Separator"
  printf '%s' "$pages" >"$work/pagememo.dat"
  settings 80 120 300 320 >"$work/pagememo.ini"
  start_copy "$work"
  first=$app
  main_window "$work"
  first_window=$window
  settled "$window" "80 120 300 320" || fail "the first copy stands at $(geometry "$window")"

  start=$(date +%s%N)
  start_copy "$work/other"
  ends "$app" "$work/other" "a second start"
  took=$((($(date +%s%N) - start) / 1000000))
  [ "$took" -lt 5000 ] || fail "the second copy took $took ms to end"
  [ "$(ls "$work/other")" = "$(printf 'output\npagememo.exe')" ] || fail "the second copy made files: $(ls "$work/other")"
  [ "$(main_windows)" = "$first_window" ] || fail "main windows after the second start: $(main_windows)"
  same_bytes "$pages" "$work/pagememo.dat" "page file after the second start"
  same_settings 80 120 300 320 "$work/pagememo.ini" "settings after the second start"

  # The first copy goes on unaffected; a click below the text puts the caret on the line
  # after it.
  focus_page "$first_window"
  xdotool type --delay 30 more
  sleep 0.2
  xdotool key Escape
  ends "$first" "$work" "Esc"
  same_bytes "kept"$'\r\n'"more"$'\r\n'"$Separator" "$work/pagememo.dat" "page file"
  same_settings 80 120 300 320 "$work/pagememo.ini" "settings"
  ;;

undo)
  start_copy "$work"
  main_window "$work"
  focus_page "$window"
  xdotool type --delay 30 one
  xdotool key Return
  xdotool type --delay 30 two
  xdotool key ctrl+n
  sleep 0.2
  xdotool type --delay 30 three
  xdotool key ctrl+p
  sleep 0.2
  # Back on the first page: its edits before the flips are undone one by one, and one is
  # made again; a Ctrl+Z that went on as a character would undo once more.
  xdotool key --delay 30 ctrl+z ctrl+z ctrl+shift+z
  xdotool key ctrl+n
  sleep 0.2
  xdotool key --delay 30 ctrl+z ctrl+y BackSpace ctrl+z ctrl+z ctrl+y
  sleep 0.2
  xdotool key Escape
  ends "$app" "$work" "Esc"
  same_bytes "one"$'\r\n'"${Separator}three"$'\r\n'"$Separator" "$work/pagememo.dat" "page file"
  ;;

shade)
  start_copy "$work"
  main_window "$work"
  settled "$window" "198 346 251 300" || fail "the window stands at $(geometry "$window")"
  focus_page "$window"
  xdotool type --delay 30 rolled
  # Two points of the shade box more than a double-click distance apart.
  click_at "$window" $((251 - 16)) 4
  settled "$window" "198 346 251 22" || fail "shaded, the window stands at $(geometry "$window")"
  click_at "$window" $((251 - 4)) 17
  settled "$window" "198 346 251 300" || fail "unshaded, the window stands at $(geometry "$window")"

  # A left drag on the title, in steps, as a hand would make it.
  xdotool mousemove $((198 + 120)) $((346 + 10)) mousedown 1
  for step in 1 2 3 4; do
    xdotool mousemove $((198 + 120 + 10 * step)) $((346 + 10 + 6 * step))
    sleep 0.05
  done
  xdotool mouseup 1
  settled "$window" "238 370 251 300" || fail "after the drag, the window stands at $(geometry "$window")"

  # Closed rolled up, it keeps the title bar's height and its page.
  click_at "$window" $((251 - 16)) 4
  settled "$window" "238 370 251 22" || fail "shaded again, the window stands at $(geometry "$window")"
  xdotool key Escape
  ends "$app" "$work" "Esc while shaded"
  same_settings 238 370 251 22 "$work/pagememo.ini" "settings of the shaded close"
  same_bytes "rolled"$'\r\n'"$Separator" "$work/pagememo.dat" "page file of the shaded close"

  # The next start opens rolled up where it was; rolled down, it shows the page, which a
  # line typed after it joins.
  start_copy "$work"
  main_window "$work"
  settled "$window" "238 370 251 22" || fail "reopened after a shaded close, the window stands at $(geometry "$window")"
  click_at "$window" $((251 - 4)) 17
  settled "$window" "238 370 251 300" || fail "reopened and unshaded, the window stands at $(geometry "$window")"
  focus_page "$window"
  xdotool type --delay 30 down
  sleep 0.2
  xdotool key Escape
  ends "$app" "$work" "Esc after the reopening"
  same_settings 238 370 251 300 "$work/pagememo.ini" "settings"
  same_bytes "rolled"$'\r\n'"down"$'\r\n'"$Separator" "$work/pagememo.dat" "page file after the reopening"
  ;;

notice)
  pages="old"$'\r\n'"$Separator"
  printf '%s' "$pages" >"$work/pagememo.dat"
  start_copy "$work"
  main_window "$work"
  main_hex=$(printf '0x%x' "$window")
  focus_page "$window"
  # Wine shows a file without write permission as read-only, and the program will not replace
  # a read-only page file: the autosave fails, and says so in a notice.
  chmod 0444 "$work/pagememo.dat"
  xdotool type --delay 30 "first "
  # The autosave comes after a pause in the typing; it first keeps the file as read in the
  # backup folder. The typing resumes right then, a word at a time with no pause, as the
  # notice comes up, and goes on for a while after. With the notice up, the keyboard focus and
  # the window manager's active window stay with the main window.
  until_ok 50 test -d "$work/.pagememo.dat.backups" || fail "no autosave after a pause in the typing"
  words=(the quick brown fox jumps over the lazy dog)
  typed=""
  notice=""
  after=0
  for ((i = 0; after < 6; i++)); do
    [ "$i" -lt 60 ] || fail "no notice of the failing autosave came up, or a key took it away unseen"
    word="${words[i % ${#words[@]}]} "
    xdotool type --delay 30 "$word"
    typed+=$word
    [ -n "$notice" ] || notice=$(main_windows | grep -vx "$window" | head -n1 || true)
    [ -n "$notice" ] || continue
    after=$((after + 1))
    focus=$(xdotool getwindowfocus)
    active=$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //')
    [ "$focus" = "$window" ] || fail "with the notice up, the focus went to $focus, not to the main window $window"
    [ "$active" = "$main_hex" ] || fail "with the notice up, the active window became $active, not $main_hex"
  done
  # The keys did not dismiss it: it stays up, above the main window, until it is clicked.
  [ "$(main_windows | grep -vx "$window")" = "$notice" ] || fail "the notice went: $(main_windows)"
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING)
  notice_hex=$(printf '0x%x' "$notice")
  [[ "$stacking" == *"$main_hex"*"$notice_hex"* ]] || fail "the notice is below the main window: $stacking"
  # A click on its text leaves it up and the keys where they were; a click on its OK button,
  # in the middle at the foot of the notice, closes it, and the keys still go to the page.
  # (The window manager's frame is around the notice: the points are taken in the window's
  # own coordinates.)
  read -r -a g <<<"$(geometry "$notice")"
  xdotool mousemove --window "$notice" $((g[2] / 2)) 12 click 1
  sleep 0.2
  [ "$(main_windows | grep -vx "$window")" = "$notice" ] || fail "a click on its text took the notice away"
  [ "$(xdotool getwindowfocus)" = "$window" ] || fail "a click on the notice took the focus"
  xdotool type --delay 30 "more "
  typed+="more "
  xdotool mousemove --window "$notice" $((g[2] / 2)) $((g[3] - 25)) click 1
  notice_gone() { ! main_windows | grep -qvx "$window"; }
  until_ok 20 notice_gone || fail "a click on OK left the notice"
  [ "$(xdotool getwindowfocus)" = "$window" ] || fail "after the click the focus is on $(xdotool getwindowfocus)"
  xdotool type --delay 30 "done"
  chmod 0644 "$work/pagememo.dat"
  sleep 0.2
  xdotool key Escape
  ends "$app" "$work" "Esc"
  same_bytes "old"$'\r\n'"first ${typed}done"$'\r\n'"$Separator" "$work/pagememo.dat" "page file"
  ;;

frame)
  # A page of Japanese and English text in both programs; the Windows one stands where the
  # screenshot wants it, the Linux one beside it (logical pixels: left, top).
  page=$'買い物メモ\r\n・牛乳\r\n・卵 1 パック\r\n\r\nCall Mr. Sato at 3 pm\r\nabout the pages demo.\r\n'"$Separator"
  if [ "$factor" = 1 ]; then
    windows_at=(20 20) linux_at=(320 20)
  else
    windows_at=(10 10) linux_at=(270 10)
  fi
  for copy in windows linux; do
    mkdir -p "$work/$copy"
    printf '%s' "$page" >"$work/$copy/pagememo.dat"
  done
  settings "${windows_at[@]}" 251 300 >"$work/windows/pagememo.ini"
  settings "${linux_at[@]}" 251 300 >"$work/linux/pagememo.ini"
  # Wine reads the density at each program's start, from the user's desktop settings before
  # the machine's; the prefix gets back what it had.
  if [ "$factor" != 1 ]; then
    had=$("$wine_run" reg query "$desktop" /v LogPixels 2>/dev/null | tr -d '\r' |
      awk '$1 == "LogPixels" { print $3 }') || true
    density_had=$((${had:-0}))
    [ "$density_had" != 0 ] || density_had=none
    "$wine_run" reg add "$desktop" /v LogPixels /t REG_DWORD /d $((96 * factor)) /f >/dev/null 2>&1 ||
      fail "the density could not be set"
  fi
  mkdir -m 700 "$work/runtime"
  cp "$linux_exe" "$work/linux/pagememo"
  (cd "$work/linux" && env -u QT_QPA_PLATFORM QT_SCALE_FACTOR="$factor" XDG_RUNTIME_DIR="$work/runtime" \
    HOME="$work/linux" ./pagememo >output 2>&1) &
  linux=$!
  pids+=("$linux")
  start_copy "$work/windows"
  windows=$app
  # On screen: device pixels.
  on_screen() { echo "$(($1 * factor)) $(($2 * factor)) $((251 * factor)) $((300 * factor))"; }
  both_show() { [ "$(main_windows | wc -l)" -eq 2 ]; }
  until_ok 300 both_show || fail "two main windows do not show: $(main_windows)"
  for w in $(main_windows); do
    case "$(geometry "$w")" in
    "$(on_screen "${windows_at[@]}")") windows_window=$w ;;
    "$(on_screen "${linux_at[@]}")") linux_window=$w ;;
    esac
  done
  [ -n "${windows_window:-}" ] && [ -n "${linux_window:-}" ] ||
    fail "the windows stand at $(for w in $(main_windows); do geometry "$w"; done)"
  xdotool mousemove $((${screen%x*} - 24)) $((${screen#*x} - 68))

  # Each window with its page (x 6-244, y 22-269) and its page number (x 6-229, y 270-293)
  # painted over, so that the title bar and the frame remain.
  area() { echo "rectangle $(($1 * factor)),$(($2 * factor)) $((($3 + 1) * factor - 1)),$((($4 + 1) * factor - 1))"; }
  frame_of() {
    convert "$work/root.png" -crop "$(on_screen "$@" | awk '{ print $3 "x" $4 "+" $1 "+" $2 }')" +repage -fill black \
      -draw "$(area 6 22 244 269)" -draw "$(area 6 270 229 293)" "$work/$3.png"
  }
  same_frames() {
    import -window root "$work/root.png" &&
      frame_of "${windows_at[@]}" windows && frame_of "${linux_at[@]}" linux &&
      compare -metric AE "$work/windows.png" "$work/linux.png" "$work/diff.png" 2>"$work/differing"
  }
  if ! until_ok 50 same_frames; then
    cp "$work/diff.png" "$PWD/frame-diff.png" 2>/dev/null || true
    fail "$(cat "$work/differing") pixels of the frames differ (see frame-diff.png)"
  fi
  [ -z "$shot" ] || convert "$work/root.png" -crop \
    "$(((windows_at[0] + 251) * factor + 20))x$(((windows_at[1] + 300) * factor + 20))+0+0" +repage "$shot"

  # Both store the place and the size they were given, in logical pixels.
  focus_page "$windows_window"
  xdotool key Escape
  ends "$windows" "$work/windows" "Esc"
  focus_page "$linux_window"
  xdotool key Escape
  ends "$linux" "$work/linux" "Esc"
  same_settings "${windows_at[@]}" 251 300 "$work/windows/pagememo.ini" "the Windows program's settings"
  same_settings "${linux_at[@]}" 251 300 "$work/linux/pagememo.ini" "the Linux program's settings"
  ;;

*)
  fail "no such mode: $mode"
  ;;
esac
echo "passed"
