#!/bin/bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for the given number of
# seconds (default 60), side by side, on a copy of its seed corpus, each in half the machine's
# cores (libFuzzer's fork mode; PAGEMEMO_FUZZ_WORKERS sets the number per target). Fails on any crash,
# sanitizer report or property violation; the input that caused it is kept in
# build-fuzz/artifacts/ and the fuzzer's report is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz
targets=(pagefile inifile)
# Plenty for any input of the default size; a slower one is a fault of its own.
unit_timeout=30
workers=${PAGEMEMO_FUZZ_WORKERS:-$(( $(nproc) / (2 * ${#targets[@]}) ))}
[ "$workers" -ge 1 ] || workers=1
# Executions every target makes at the least, and the longest a single worker may take for them.
min_runs=1000000
longest=$(( seconds * 3 ))

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPAGEMEMO_FUZZ=ON -DPAGEMEMO_GUI=OFF -DPAGEMEMO_TESTS=OFF -DPAGEMEMO_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$build/artifacts
mkdir -p "$artifacts"

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  cp fuzz/corpus/"$t"/* "$work/$t/"
  if [ "$workers" -gt 1 ]; then
    "$build/fuzz/fuzz_$t" -fork="$workers" -max_total_time="$seconds" -timeout="$unit_timeout" \
      -artifact_prefix="$artifacts/$t-" "$work/$t" >"$work/$t.log" 2>&1 &
  else
    # One worker on a small machine: the run goes on past the given time until it has made
    # its million executions, so a machine with few cores still fuzzes as much as a large one.
    "$build/fuzz/fuzz_$t" -runs="$min_runs" -max_total_time="$longest" -timeout="$unit_timeout" \
      -print_final_stats=1 -artifact_prefix="$artifacts/$t-" "$work/$t" >"$work/$t.log" 2>&1 &
  fi
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    # The fork mode's progress lines start with the executions so far.
    runs=$(sed -n -e 's/^#\([0-9]*\): .*/\1/p' -e 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -n 1)
    echo "fuzz_$t: ${runs:-?} executions ($workers workers)"
  else
    echo "fuzz_$t: FAILED; the input is in $artifacts/" >&2
    tail -n 60 "$work/$t.log" >&2
    status=1
  fi
done
exit $status
