#!/bin/bash
# Builds the libFuzzer targets with clang in build-fuzz and runs them side by side, on a copy
# of each one's seed corpus, each in half the machine's cores (libFuzzer's fork mode;
# PAGEMEMO_FUZZ_WORKERS sets the number per target): rounds of the given number of seconds
# (default 60) until each has made a million executions, for at most three times that.
# Fails on any crash, sanitizer report or property violation; the input that caused it is
# kept in build-fuzz/artifacts/ and the fuzzer's report is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz
targets=(pagefile inifile)
# Plenty for any input of the default size; a slower one is a fault of its own.
unit_timeout=30
workers=${PAGEMEMO_FUZZ_WORKERS:-$(( $(nproc) / (2 * ${#targets[@]}) ))}
[ "$workers" -ge 1 ] || workers=1
# Executions every target makes at the least, and the longest it may take for them.
min_runs=1000000
longest=$(( seconds * 3 ))

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPAGEMEMO_FUZZ=ON -DPAGEMEMO_GUI=OFF -DPAGEMEMO_TESTS=OFF -DPAGEMEMO_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$build/artifacts
mkdir -p "$artifacts"

# One target: rounds of the given time until it has made its million executions or has had
# three times the given time. A round of the fork mode on a busy machine can fall short of
# the million; the next round goes on from the corpus the last one left.
fuzz_target() {
  local t=$1 total=0 rounds=0 start=$SECONDS left runs
  mkdir -p "$work/$t"
  cp fuzz/corpus/"$t"/* "$work/$t/"
  while :; do
    left=$(( longest - (SECONDS - start) ))
    rounds=$(( rounds + 1 ))
    if [ "$workers" -gt 1 ]; then
      "$build/fuzz/fuzz_$t" -fork="$workers" -max_total_time="$(( left < seconds ? left : seconds ))" \
        -timeout="$unit_timeout" -artifact_prefix="$artifacts/$t-" "$work/$t" >"$work/$t.log" 2>&1
    else
      "$build/fuzz/fuzz_$t" -runs="$(( min_runs - total ))" -max_total_time="$left" \
        -timeout="$unit_timeout" -print_final_stats=1 -artifact_prefix="$artifacts/$t-" "$work/$t" \
        >"$work/$t.log" 2>&1
    fi || {
      echo "fuzz_$t: FAILED; the input is in $artifacts/" >&2
      tail -n 60 "$work/$t.log" >&2
      return 1
    }
    # The fork mode's progress lines start with the executions so far.
    runs=$(sed -n -e 's/^#\([0-9]*\): .*/\1/p' -e 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -n 1)
    total=$(( total + ${runs:-0} ))
    if [ "$total" -ge "$min_runs" ] || [ $(( SECONDS - start )) -ge "$longest" ]; then
      break
    fi
  done
  echo "fuzz_$t: $total executions ($workers workers, $rounds rounds)"
  [ "$total" -ge "$min_runs" ] || echo "fuzz_$t: short of $min_runs executions in ${longest}s" >&2
}

pids=()
for t in "${targets[@]}"; do
  fuzz_target "$t" &
  pids+=($!)
done

status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
exit $status
