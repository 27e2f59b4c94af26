#!/bin/bash
# Runs the test suite of a build tree (default: build) as the unprivileged user pagememo-test,
# made for the run where it does not exist (with a home, as any user has: the single-instance
# guard lives there). Must run as root, after the suite has run once as root in the same tree
# (that run leaves the test lists the user then only reads). The user reads the tree; it writes
# only the tests' own folders, which are opened to it here. The install check is left to the
# root run: it writes into the build tree itself, and where files land is the same for anyone.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
user=pagememo-test

if [ "$(id -u)" -ne 0 ]; then
  echo "test-as-user.sh: run it as root" >&2
  exit 1
fi
id -u "$user" >/dev/null 2>&1 || useradd --system --create-home --shell /usr/sbin/nologin "$user"

# Every folder above the source and the build tree must let the user pass through (not list).
for dir in "$(realpath .)" "$(realpath "$build")"; do
  while [ "$dir" != / ]; do
    if [ -n "$(find "$dir" -maxdepth 0 ! -perm -o=x)" ]; then
      echo "test-as-user.sh: letting $user pass through $dir" >&2
      chmod o+x "$dir"
    fi
    dir=$(dirname "$dir")
  done
done
mkdir -p "$build"/Testing/Temporary "$build"/tests/tmp "$build"/tests/e2e-artifacts
# CTest writes its logs under Testing/ over the root run's; the tests make their folders in
# tmp/ (each private) and leave pictures of failed end-to-end tests in e2e-artifacts/.
chmod 0777 "$build"/Testing "$build"/Testing/Temporary
chmod 1777 "$build"/tests/tmp "$build"/tests/e2e-artifacts

runuser -u "$user" -- ctest --test-dir "$build" --no-tests=error --output-on-failure -j"$(nproc)" \
  --timeout 300 --exclude-regex '^Install\.'
