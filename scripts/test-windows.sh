#!/bin/bash
# Cross-builds pagememo.exe, its libraries, their tests and the large-page benchmark for
# Windows with mingw-w64 in build-windows/, runs the tests through CTest under Wine in a Wine
# prefix of this run's own, the benchmark once for the record, and makes and checks the zip and
# the installer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build-windows
jobs=$(nproc)

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPAGEMEMO_WERROR=ON -DPAGEMEMO_TESTS=ON >/dev/null
cmake --build "$build" -j"$jobs"

# A fresh prefix per run: nothing a user's own Wine holds reaches the tests, and nothing the
# tests leave reaches the next run. No Mono or Gecko is asked for (neither can be fetched).
export WINEPREFIX="$PWD/$build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
rm -rf "$WINEPREFIX"
# Wine's desktop process (explorer), which the first program of the run starts, stays for the
# whole run, and where it started without a display no program's window ever reaches an X
# server. It gets an X server of the run's own; the end-to-end test shows its windows on one
# of its own all the same.
display_pid=""
if command -v Xvfb >/dev/null 2>&1; then
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  display_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$display_file")"
  rm -f "$display_file"
fi
# One wineserver for the whole run, started detached with its output away from CTest's pipes;
# otherwise every test would wait for the server's linger after it.
"$wineserver" -p >/dev/null 2>&1 </dev/null &
trap '"$wineserver" -k >/dev/null 2>&1 || true; [ -z "$display_pid" ] || kill "$display_pid" 2>/dev/null || true' EXIT
cmake/wine-run.sh wineboot -i >/dev/null 2>&1
# Wine maps the Japanese UI fonts to a Latin face; IPAGothic (fonts-ipafont) stands in for
# them, as a Japanese Windows would show them. No window manager runs on the run's X server,
# and Wine waits 2 s for one at every hiding of a window it leaves to the manager: the windows
# of WindowsFormTest, which runs there, are Wine's own to manage (the program itself and
# WindowsGuiTest, which run under a window manager of their own, keep the default). regedit
# takes a UTF-16 file.
reg="$WINEPREFIX/settings.reg"
{
  printf '\xff\xfe'
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"ＭＳ ゴシック"="IPAGothic"' '"ＭＳ Ｐゴシック"="IPAGothic"' '"MS Gothic"="IPAGothic"' \
    '"MS Shell Dlg"="IPAGothic"' | iconv -f UTF-8 -t UTF-16LE
  for test in WindowsFormTest; do
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s.exe\\X11 Driver]\r\n"Managed"="N"\r\n' "$test" |
      iconv -f UTF-8 -t UTF-16LE
  done
} >"$reg"
cmake/wine-run.sh regedit /S "$reg" >/dev/null 2>&1

ctest --test-dir "$build" --no-tests=error --output-on-failure -j"$jobs" --timeout 300

# Large pages in the program's memo, once, for the record: Wine's EDIT is not Windows' own, so
# no figure here has a budget (the budgets are measured on Linux, by scripts/bench.sh). Only a
# crash or a hang fails the run. The 10 MiB page takes most of half a minute under Wine.
bench_exe="$build/bench/win32/pm_win_page_bench.exe"
if [ -z "${DISPLAY:-}" ]; then
  echo "pm_win_page_bench skipped: no display (Xvfb is not installed)"
elif [ -f "$bench_exe" ]; then
  echo "pm_win_page_bench under Wine (for the record, no budget):"
  bench_start=$SECONDS
  timeout 240 cmake/wine-run.sh "$bench_exe"
  echo "pm_win_page_bench took $((SECONDS - bench_start)) s"
else
  echo "pm_win_page_bench skipped: $bench_exe is not built"
fi

# The zip and the installer, and the installer's round trip in this run's prefix.
if [ -f "$build/app/pagememo.exe" ]; then
  setup=$(scripts/package-windows.sh "$build" | tail -n 1)
  scripts/check-windows-package.sh "$setup"
else
  echo "packaging skipped: $build/app/pagememo.exe is not built"
fi
