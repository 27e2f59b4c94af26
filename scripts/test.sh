#!/bin/bash
# Installs what is missing, builds pagememo and its tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# One format for the whole tree, as .clang-format gives it; "clang-format -i FILE" mends a file.
git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run --Werror
# Qt stays inside platform/: the forms and the program speak the platform layer's vocabulary,
# and so does every header they include, directly or through another, so that a second GUI
# half can implement the same headers. No Qt header, type, namespace, macro or global there,
# and no private header of the Qt half (platform/gui/qt/). The build-time picture generators
# in app/skin are programs of their own.
vocab_files=$(git ls-files forms app | grep -E '\.(cpp|h)$' | grep -vE '^app/skin/(skingen|icongen)\.cpp$')
vocab_queue=$vocab_files
while [ -n "$vocab_queue" ]; do
  vocab_next=""
  for file in $vocab_queue; do
    for inc in $(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file"); do
      for dir in platform/gui platform pages util; do
        [ -f "$dir/$inc" ] || continue
        case " $vocab_files " in
        *" $dir/$inc "*) ;;
        *) vocab_files="$vocab_files $dir/$inc" vocab_next="$vocab_next $dir/$inc" ;;
        esac
        break
      done
    done
  done
  vocab_queue=$vocab_next
done
qt_words='\bQ[A-Z][A-Za-z0-9_]*|\bQt::|\bQ_[A-Z_]+\b|\bq(App|Printable|putenv|getenv|Debug|Warning|Version)\b'
qt_words+='|\bqEnvironmentVariable|^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q|qt/)'
# shellcheck disable=SC2086 # the list is of paths without spaces, one word each
if grep -nE "$qt_words" $vocab_files; then
  echo "Qt is named in forms/, app/ or a header they include (above): use the platform's types" >&2
  exit 1
fi
# Nor the Win32 half's: no Windows header, handle, message type or private header of
# platform/gui/win32/.
win32_words='\b(HWND|HDC|HMENU|HICON|HBITMAP|HINSTANCE|HMODULE|HANDLE|WPARAM|LPARAM|LRESULT|DWORD|UINT|WORD|BOOL|MSG|RECT|COLORREF|WINAPI|CALLBACK|LPCWSTR|LPWSTR)\b'
win32_words+='|^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]((windows|windowsx|winuser|wingdi|shellapi|commctrl|imm)\.h|win32/)'
# shellcheck disable=SC2086 # as above
if grep -nE "$win32_words" $vocab_files; then
  echo "Win32 is named in forms/, app/ or a header they include (above): use the platform's types" >&2
  exit 1
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAGEMEMO_WERROR=ON -DPAGEMEMO_TESTS=ON -DPAGEMEMO_BENCH=ON \
  -DPAGEMEMO_REQUIRE_E2E=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --no-tests=error --output-on-failure -j"$(nproc)" --timeout 300
# Test names stay the same from build to build: a parameter that gtest prints as its bytes
# or an address (for want of a PrintTo) would carry padding and pointers into them.
if ctest --test-dir build -N | grep -E '[0-9]+-byte object <|\b0x[0-9a-f]{8,}\b'; then
  echo "the test names above print a parameter's bytes: give its type a PrintTo" >&2
  exit 1
fi
# Run as root (CI runs it so), the suite runs once more as an ordinary user, for whom file
# modes count: what needs root skips there, and what only a user meets runs (see README).
if [ "$(id -u)" -eq 0 ]; then
  scripts/test-as-user.sh build
fi
scripts/test-windows.sh
scripts/sanitize.sh
scripts/fuzz.sh 60
