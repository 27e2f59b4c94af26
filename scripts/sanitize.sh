#!/bin/bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and
# runs them (GUI tests on Qt's offscreen platform, as in the normal build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-asan

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAGEMEMO_SANITIZE=ON -DPAGEMEMO_TESTS=ON \
  -DPAGEMEMO_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

# Leak checking stays on for our code; the one leak it reports outside it is a buffer that
# libdbus keeps for the life of Qt's session-bus connection in the real program.
cat >"$build/lsan.supp" <<'SUPP'
leak:libdbus-1.so
SUPP
export ASAN_OPTIONS=${ASAN_OPTIONS:-strict_string_checks=1:detect_stack_use_after_return=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/$build/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
