#!/bin/bash
# Installs what is missing, builds pagememo and its tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# One format for the whole tree, as .clang-format gives it; "clang-format -i FILE" mends a file.
git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run --Werror
# Qt stays inside platform/: the forms and the program speak the platform layer's vocabulary.
# The build-time picture generators in app/skin are programs of their own.
if grep -rnE '^\s*#\s*include\s*[<"]Q' forms app --include='*.cpp' --include='*.h' \
    | grep -vE '^app/skin/(skingen|icongen)\.cpp:'; then
  echo "a Qt header is included outside platform/ (above)" >&2
  exit 1
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAGEMEMO_WERROR=ON -DPAGEMEMO_TESTS=ON -DPAGEMEMO_BENCH=ON \
  -DPAGEMEMO_REQUIRE_E2E=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --no-tests=error --output-on-failure -j"$(nproc)" --timeout 300
scripts/test-windows.sh
scripts/sanitize.sh
scripts/fuzz.sh 60
