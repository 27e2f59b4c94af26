#!/bin/bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and
# runs them (GUI tests on Qt's offscreen platform, as in the normal build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-asan

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAGEMEMO_SANITIZE=ON -DPAGEMEMO_TESTS=ON \
  -DPAGEMEMO_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The end-to-end tests start the program with an environment of their own, which the options
# above never reach, and leak checking then fails them on a buffer that libdbus keeps for the
# life of Qt's session-bus connection; they run in the normal build and are not built here.
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300 --label-exclude e2e
