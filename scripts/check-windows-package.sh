#!/bin/bash
# Checks the zip and the installer that scripts/package-windows.sh made, the installer under
# Wine in the prefix named by WINEPREFIX (scripts/test-windows.sh sets up a fresh one per run):
#   scripts/check-windows-package.sh <build>/pagememo-<version>-setup.exe
# The zip beside it holds the packaged program and the read-me, nothing else.
# A silent install puts the program, its read-me, the uninstaller, the Start-menu shortcut and
# the Add/Remove Programs entry in place; a silent uninstall takes exactly those away again,
# and the user's page file, settings, version backups and rescue files beside the installed
# program survive it, also across an update installed over them. Neither goes ahead while
# the installed program runs (with a display for it). The prefix is left as found.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

fail() {
  echo "check-windows-package.sh: $*" >&2
  exit 1
}

[ $# -eq 1 ] || fail "usage: $0 <build>/pagememo-<version>-setup.exe"
setup=$(realpath -m "$1")
[ -f "$setup" ] || fail "$setup is missing: run scripts/package-windows.sh first"
exe="$(dirname "$setup")/app/pagememo.exe"
[ -f "$exe" ] || fail "$exe (the program the installer was made from) is missing"
zipfile=${setup%-setup.exe}-windows-x64.zip
[ -f "$zipfile" ] || fail "$zipfile is missing: run scripts/package-windows.sh first"
[ "$(unzip -Z1 "$zipfile" | tr '\n' ' ')" = "pagememo.exe README.txt " ] ||
  fail "$zipfile holds $(unzip -Z1 "$zipfile" | tr '\n' ' '), not pagememo.exe and README.txt"
cmp -s "$exe" <(unzip -p "$zipfile" pagememo.exe) || fail "the zip's pagememo.exe is not the one packaged"
grep -q $'\r$' <(unzip -p "$zipfile" README.txt) || fail "the zip's README.txt has no CR LF line ends"
: "${WINEPREFIX:?WINEPREFIX names the Wine prefix to install into (scripts/test-windows.sh sets one up)}"
[ -d "$WINEPREFIX/drive_c" ] || fail "$WINEPREFIX is no Wine prefix yet (wineboot -i makes one)"
# The shortcut would otherwise become a .desktop file in the real home's menus.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=};winemenubuilder.exe=d"

wine() { "$root/cmake/wine-run.sh" "$@"; }
# Wine's services start with the prefix's first program and inherit its output: let that be
# one whose output goes nowhere, or they would hold this script's pipes open after it ends.
wine wineboot >/dev/null 2>&1 </dev/null || fail "Wine does not start in $WINEPREFIX"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\pagememo'

# Where this Wine keeps %LOCALAPPDATA% and the Start menu (AppData\Local and AppData\Roaming
# in the user's profile for Wine 8; older Wine has "Local Settings\Application Data").
mapfile -t folders < <(wine cmd /c 'echo %LOCALAPPDATA%& echo %APPDATA%' | tr -d '\r')
[ ${#folders[@]} -ge 2 ] && [ -n "${folders[0]}" ] && [ -n "${folders[1]}" ] ||
  fail "Wine names no %LOCALAPPDATA% or %APPDATA%"
mapfile -t paths < <(wine winepath -u "${folders[0]}\\Programs\\pagememo" \
  "${folders[1]}\\Microsoft\\Windows\\Start Menu\\Programs\\pagememo.lnk" | tr -d '\r')
[ ${#paths[@]} -ge 2 ] && [ -n "${paths[0]}" ] && [ -n "${paths[1]}" ] ||
  fail "winepath gave no Unix paths for ${folders[*]}"
dir=$(realpath -m "${paths[0]}")
lnk=$(realpath -m "${paths[1]}")
[ ! -e "$dir" ] || fail "$dir exists already: check in a fresh prefix"

own=(pagememo.exe README.txt uninstall.exe)
# The user's files: what the program writes beside itself, and what a user may have put there.
user=(pagememo.dat pagememo.ini .pagememo.dat.backups/pagememo-20261222-080000.dat
  pagememo-rescue-20261223-090000.dat)

content() { printf 'page of %s\r\n\x01\r\n' "$1"; }

install() {
  wine "$setup" /S || fail "the silent install failed (status $?)"
  local f
  for f in "${own[@]}"; do
    [ -f "$dir/$f" ] || fail "the install put no $f in $dir"
  done
  cmp -s "$exe" "$dir/pagememo.exe" || fail "the installed pagememo.exe is not the one packaged"
  grep -q $'\r$' "$dir/README.txt" || fail "the installed README.txt has no CR LF line ends"
  [ -f "$lnk" ] || fail "the install made no Start-menu shortcut $lnk"
  local entry
  entry=$(wine reg query "$key" /v UninstallString 2>/dev/null) || true
  [[ $entry == *'\uninstall.exe"'* ]] || fail "the install registered no uninstaller under $key"
}

# The uninstaller copies itself to %TEMP% and goes on from there while the one started ends:
# wait for it to finish, by the last file it removes.
uninstall() {
  wine "$dir/uninstall.exe" /S || fail "the silent uninstall failed to start (status $?)"
  local i f
  for ((i = 0; i < 300; i++)); do
    [ -e "$dir/uninstall.exe" ] || break
    sleep 0.1
  done
  for f in "${own[@]}"; do
    [ ! -e "$dir/$f" ] || fail "the uninstall left $f in $dir"
  done
  [ ! -e "$lnk" ] || fail "the uninstall left the Start-menu shortcut $lnk"
  ! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall left its registry key $key"
}

# Installed and uninstalled with nothing of the user's beside it: no trace stays.
install
uninstall
[ ! -e "$dir" ] || fail "the uninstall left $dir: $(ls -A "$dir")"

# The user's files beside the installed program survive an update over them and the uninstall.
install
for f in "${user[@]}"; do
  mkdir -p "$(dirname "$dir/$f")"
  content "$f" >"$dir/$f"
done
install
uninstall
for f in "${user[@]}"; do
  cmp -s "$dir/$f" <(content "$f") ||
    fail "the user's $f did not survive the update and the uninstall unchanged"
done
rm -rf "$dir"
echo "the installer installs, updates and uninstalls cleanly, keeping the user's files"

# While the installed pagememo runs, neither a silent update nor a silent uninstall changes
# anything, and each ends with a status that is not 0. The uninstaller is run in place
# ("_?="), since the one started otherwise hands over to a copy of itself and ends at once
# with 0. Asked to close (WM_CLOSE, as Task Manager's End task sends it), the program ends
# the usual way, writing its settings; then both go ahead and the user's files stay.
if [ -z "${DISPLAY:-}" ]; then
  echo "the installer's check for a running pagememo skipped: no display for the program"
  exit 0
fi
windir="${folders[0]}\\Programs\\pagememo"
# Every file in the folder with its size, time and bytes' sum, the shortcut and the
# uninstaller's registry entry.
state() {
  (cd "$dir" && find . -type f -printf '%p %s %T@ ' -exec sha1sum {} \; | sort)
  stat -c '%n %s %Y' "$lnk" 2>&1
  wine reg query "$key" 2>&1 | tr -d '\r'
}
# Ends the program if a check below fails while it runs.
running=""
trap '[ -z "$running" ] || kill "$running" 2>/dev/null || true' EXIT
install
printf 'kept\r\n\x01\r\nand kept\r\n\x01\r\n' >"$dir/pagememo.dat"
"$root/cmake/wine-run.sh" "$dir/pagememo.exe" >/dev/null 2>&1 </dev/null &
running=$!
for ((i = 0; i < 100; i++)); do
  [ -e "$dir/.pagememo.lock" ] && break
  kill -0 "$running" 2>/dev/null || fail "the installed pagememo ended at once"
  sleep 0.1
done
[ -e "$dir/.pagememo.lock" ] || fail "the installed pagememo did not open its page file"
before=$(state)
status=0
wine "$setup" /S || status=$?
[ "$status" -ne 0 ] || fail "the silent install over a running pagememo ended with status 0"
[ "$(state)" = "$before" ] || fail "the silent install over a running pagememo changed $dir"
status=0
wine "$dir/uninstall.exe" /S "_?=$windir" || status=$?
[ "$status" -ne 0 ] || fail "the silent uninstall of a running pagememo ended with status 0"
[ "$(state)" = "$before" ] || fail "the silent uninstall of a running pagememo changed $dir"
wine taskkill /IM pagememo.exe >/dev/null 2>&1 || fail "taskkill found no pagememo to close"
for ((i = 0; i < 100; i++)); do
  kill -0 "$running" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$running" 2>/dev/null && fail "pagememo did not end when asked to close"
status=0
wait "$running" || status=$?
running=""
[ "$status" -eq 0 ] || fail "pagememo ended with status $status when asked to close"
grep -q '^\[TMainForm\]' "$dir/pagememo.ini" 2>/dev/null || fail "pagememo wrote no settings when asked to close"
install
uninstall
cmp -s "$dir/pagememo.dat" <(printf 'kept\r\n\x01\r\nand kept\r\n\x01\r\n') ||
  fail "the page file did not survive pagememo's close, the update and the uninstall unchanged"
[ -f "$dir/pagememo.ini" ] || fail "the settings did not survive the update and the uninstall"
rm -rf "$dir"
echo "the installer and the uninstaller wait for a running pagememo to close, changing nothing"
