#!/bin/bash
# Packages the Windows build of pagememo: from <build>/app/pagememo.exe (default build dir:
# build-windows) makes the portable zip <build>/pagememo-<version>-windows-x64.zip (the exe
# and dist/windows/README.txt) and the per-user installer <build>/pagememo-<version>-setup.exe
# (dist/windows/pagememo.nsi, with Debian's nsis). The version is the project's, from
# CMakeLists.txt. Every file time in the zip is the last commit's (or SOURCE_DATE_EPOCH), so
# the same exe gives the same zip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-windows}")
exe="$build/app/pagememo.exe"

die() {
  echo "package-windows.sh: $*" >&2
  exit 1
}

[ -f "$exe" ] || die "$exe is missing: build the Windows program first (scripts/test-windows.sh builds it in build-windows)"
for tool in zip makensis; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/deps.sh installs it)"
done

version=$(sed -nE 's/^project\(pagememo VERSION ([0-9]+\.[0-9]+\.[0-9]+)[ )].*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || die "no version in the project() line of $root/CMakeLists.txt"

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/pagememo.exe"
# The read-me in CR LF whatever a checkout made of it.
sed 's/\r$//; s/$/\r/' "$root/dist/windows/README.txt" >"$stage/README.txt"

zipfile="$build/pagememo-$version-windows-x64.zip"
setup="$build/pagememo-$version-setup.exe"
rm -f "$zipfile" "$setup"

# zip keeps local times: in UTC the stamps are the same wherever this runs. No extra fields
# (owner, Unix times) and a fixed order of the entries.
touch -d "@$epoch" "$stage/pagememo.exe" "$stage/README.txt"
(cd "$stage" && TZ=UTC zip -q -X -D "$zipfile" pagememo.exe README.txt) || die "zip failed"

makensis -V2 -NOCD -INPUTCHARSET UTF8 \
  "-DVERSION=$version" "-DEXE=$stage/pagememo.exe" "-DREADME=$stage/README.txt" "-DOUTFILE=$setup" \
  "$root/dist/windows/pagememo.nsi" || die "makensis failed"
[ -f "$setup" ] || die "makensis made no $setup"

echo "$zipfile"
echo "$setup"
