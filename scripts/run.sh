#!/bin/bash
# Installs what is missing, builds pagememo and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target pagememo
exec build/app/pagememo "$@"
