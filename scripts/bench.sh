#!/bin/bash
# Builds the benchmarks and runs them all, printing every figure as a ratio to its floor
# measured in the same run (medians of several runs) and a verdict per budget:
#   start-up to the first painted frame and peak memory, under Xvfb with openbox, timed from
#   outside by bench/firstpaint.c, against bench/floor.cpp (also with a 10 MiB first page put
#   in by one setPlainText), and the first frame with 100 MiB and 1 GiB against 1 MiB;
#   the exit with a 1 MiB page file against one durable write of its bytes (bench/durable.cpp),
#   the first frame and the exit with a 100 MiB page file in code page 932 against the same
#   pages in UTF-8,
#   with the flushes and renames of both counted by strace;
#   the page store's load and save against a plain read + split and write + fsync, and its
#   start-up and exit with a 100 MiB page file in code page 932 against the same pages in UTF-8;
#   a page flip in the real editor against one setPlainText + toPlainText;
#   the first key typed on a 10 MiB page against the first on a 10 KiB page;
#   a flip to and a key typed on one long line without break points against a line of words;
#   a search across the pages of 100 MiB against memmem and a plain folding loop, and a word
#   that repeats itself over 3 MB that nearly match it everywhere against memmem.
# BENCH_RUNS (start-up runs per case, default 9) and BENCH_REPS (repetitions of each Google
# Benchmark, default 5) trade time for steadier medians; BENCH_MIN_TIME (seconds) shortens
# each Google Benchmark for a quick look. BENCH_KEEP=1 keeps the work folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-bench
runs=${BENCH_RUNS:-9}
reps=${BENCH_REPS:-5}

readonly MiB=1048576
readonly SmallFile=$((1 * MiB)) SmallPages=100
readonly LargeFile=$((100 * MiB)) LargePages=10000
readonly HugeFile=$((1024 * MiB)) HugePages=102400
readonly FirstPageFile=$((10 * MiB))
readonly HugeNeedsKb=$((8 * MiB)) # free memory and free disk the 1 GiB row needs, in KiB

scripts/deps.sh

# One copy runs per user: while the user's own memo pad is open, every start here would end
# at once, and the start-up rows would measure nothing.
if pgrep -u "$(id -u)" -x pagememo >/dev/null; then
  echo "pagememo is running as this user; close it first (only one copy runs per user)" >&2
  exit 1
fi

echo "== $(git log -1 --format='%h %s' 2>/dev/null | cut -c1-80)$(git diff --quiet HEAD 2>/dev/null || echo ' (+ uncommitted changes)')"
echo "== building (Release) in $build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPAGEMEMO_BENCH=ON -DPAGEMEMO_TESTS=OFF >"$build.log" 2>&1 ||
  { cat "$build.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" --target pagememo pm_firstpaint pm_floor pm_pagefile pm_store_bench \
  pm_durable pm_flip_bench pm_find_bench pm_loadpeak >>"$build.log" 2>&1 || { tail -50 "$build.log"; exit 1; }
bin=$build/bench

work=$(mktemp -d /tmp/pm-bench.XXXXXX)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ "${BENCH_KEEP:-0}" = 1 ] && echo "work folder kept: $work" || rm -rf "$work"
}
trap cleanup EXIT

# ---------------------------------------------------------------------------------------
# Figures and verdicts

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

misses=0
report_header() {
  printf '\n%-34s %12s %12s %8s  %-34s %s\n' "figure" "value" "floor" "ratio" "budget" "verdict"
  printf '%-34s %12s %12s %8s  %-34s %s\n' "------" "-----" "-----" "-----" "------" "-------"
}
# report NAME VALUE FLOOR UNIT BUDGET_TEXT OK(1/0/-)
report() {
  local name=$1 value=$2 floor=$3 unit=$4 budget=$5 ok=$6 verdict
  case $ok in
    1) verdict=PASS ;;
    0) verdict=MISS; misses=$((misses + 1)) ;;
    *) verdict="" ;;
  esac
  awk -v n="$name" -v v="$value" -v f="$floor" -v u="$unit" -v b="$budget" -v r="$verdict" 'BEGIN {
    ratio = (f > 0) ? sprintf("%.2fx", v / f) : "-"
    printf "%-34s %9.2f %-2s %9.2f %-2s %8s  %-34s %s\n", n, v, u, f, u, ratio, b, r }'
}
# holds EXPR: 1 when the awk expression over the given variables is true, else 0.
# A figure that is missing (nan) never passes.
holds() {
  case $1 in *nan*) echo 0 ;; *) awk "BEGIN { print ($1) ? 1 : 0 }" ;; esac
}

# ---------------------------------------------------------------------------------------
# 1 and 4: start-up and peak memory, whole processes under Xvfb

start_display() {
  mkdir -p "$work/wm"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  local i
  for ((i = 0; i < 100; i++)); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  [ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(tr -d '\n' <"$work/display")"
  HOME=$work/wm openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  # Set up once it answers a change of the number of desktops (openbox starts with 4): a
  # window mapped before then would never be managed.
  for ((i = 0; i < 100; i++)); do
    xdotool set_num_desktops 2 2>/dev/null || true
    [ "$(xdotool get_num_desktops 2>/dev/null)" = 2 ] && return 0
    sleep 0.05
  done
  echo "openbox did not start" >&2
  exit 1
}

# run_once CASE [PREFIX...]: starts one fresh copy in its own folder and appends "paint_ms
# peak_kb shown_kb cpu_ms exit_ms" to $work/CASE.txt. A prefix (strace) runs pm_firstpaint
# under it.
run_once() {
  local case=$1 exe data="" expect=0 ini="" arg=""
  shift
  case $case in
    floor) exe=$bin/pm_floor; expect=143 ;; # the floor has no SIGTERM handler
    floor10) exe=$bin/pm_floor; expect=143; data=$work/first10.dat; arg=pagememo.dat ;;
    none) exe=$build/app/pagememo ;;
    small) exe=$build/app/pagememo; data=$work/small.dat ;;
    exit) exe=$build/app/pagememo; data=$work/small.dat; ini=$work/stored.ini ;; # as the last exit left it
    large) exe=$build/app/pagememo; data=$work/large.dat ;;
    huge) exe=$build/app/pagememo; data=$work/huge.dat ;;
    legacy) exe=$build/app/pagememo; data=$work/legacy.dat ;;  # 100 MiB in code page 932
    legacy8) exe=$build/app/pagememo; data=$work/legacy8.dat ;; # the same pages in UTF-8
    first10) exe=$build/app/pagememo; data=$work/first10.dat ;;
  esac
  local dir
  dir=$(mktemp -d "$work/run.XXXXXX")
  mkdir -m 700 "$dir/xdg"
  cp "$exe" "$dir/"
  [ -n "$data" ] && cp "$data" "$dir/pagememo.dat"
  [ -n "$ini" ] && [ -f "$ini" ] && cp "$ini" "$dir/pagememo.ini"
  sync
  local out
  out=$(cd "$dir" && XDG_RUNTIME_DIR=$dir/xdg HOME=$dir "$@" "$bin/pm_firstpaint" -t 60000 -s 300 -l "$dir/log" \
    "$dir/$(basename "$exe")" ${arg:+"$dir/$arg"}) || { cat "$dir/log" >&2; echo "start-up run failed: $case" >&2; exit 1; }
  local status=${out##*status=}
  if [ "$status" != "$expect" ]; then
    cat "$dir/log" >&2
    echo "$case: exit status $status, expected $expect" >&2
    exit 1
  fi
  # The pages went in and came out whole: the program really loaded and wrote them.
  if [ -n "$data" ] && ! cmp -s "$data" "$dir/pagememo.dat"; then
    echo "$case: the page file changed on the way through the program" >&2
    exit 1
  fi
  [ -f "$dir/strace" ] && cp "$dir/strace" "$work/$case.strace"
  [ -n "$ini" ] && cp "$dir/pagememo.ini" "$ini"
  awk -v line="$out" 'BEGIN {
    n = split(line, kv, " ")
    for (i = 1; i <= n; i++) { split(kv[i], p, "="); f[p[1]] = p[2] }
    print f["paint_ms"], f["peak_kb"], f["shown_kb"], f["cpu_ms"], f["exit_ms"] }' >>"$work/$case.txt"
  rm -rf "$dir"
}

# durable_once: the exit floor, one durable write of the 1 MiB page file's bytes; appends its
# time to $work/durable.txt. A prefix (strace) runs it under that.
durable_once() {
  local dir
  dir=$(mktemp -d "$work/run.XXXXXX")
  cp "$work/small.dat" "$dir/pagememo.dat"
  sync
  local out
  out=$(cd "$dir" && "$@" "$bin/pm_durable" "$dir/pagememo.dat") || { echo "durable write failed" >&2; exit 1; }
  [ -f "$dir/strace" ] && cp "$dir/strace" "$work/durable.strace"
  echo "${out#write_ms=}" >>"$work/durable.txt"
  rm -rf "$dir"
}

# calls CASE: "F fsyncs, R renames" in the case's strace log.
calls() {
  local log=$work/$1.strace
  printf '%d fsyncs, %d renames' "$(grep -cE '(^|[ ])f(data)?sync\(' "$log")" \
    "$(grep -cE '(^|[ ])rename(at2?)?\(' "$log")"
}

# huge_fits: 0 when memory and disk hold the 1 GiB case (the file, its copy, the program's pages).
huge_fits() {
  local mem disk
  mem=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
  disk=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
  huge_note="$((mem / 1024)) MiB of memory and $((disk / 1024)) MiB of disk free"
  [ "$mem" -ge "$HugeNeedsKb" ] && [ "$disk" -ge "$HugeNeedsKb" ]
}

# field CASE N: the median of column N of the case's runs.
field() { cut -d' ' -f"$2" "$work/$1.txt" | median; }

startup_figures() {
  echo "== start-up and peak memory: $runs runs per case under Xvfb $DISPLAY (+openbox)"
  "$bin/pm_pagefile" "$work/small.dat" "$SmallFile" "$SmallPages"
  "$bin/pm_pagefile" "$work/large.dat" "$LargeFile" "$LargePages"
  "$bin/pm_pagefile" "$work/first10.dat" "$FirstPageFile" 1
  "$bin/pm_pagefile" "$work/legacy.dat" "$LargeFile" "$LargePages" cp932 "$work/legacy8.dat"
  local cases="floor none small large floor10 first10 exit legacy legacy8" huge_note=""
  if huge_fits; then
    "$bin/pm_pagefile" "$work/huge.dat" "$HugeFile" "$HugePages"
    cases="$cases huge"
  fi
  local case r
  for case in $cases; do # warm-up: libraries, fonts and files in the cache
    run_once "$case"
    : >"$work/$case.txt"
  done
  : >"$work/durable.txt"
  durable_once
  : >"$work/durable.txt"
  for ((r = 1; r <= runs; r++)); do
    for case in $cases; do run_once "$case"; done
    durable_once
  done
  for case in $cases; do
    printf '   %-7s paint ms: %s\n' "$case" "$(cut -d' ' -f1 "$work/$case.txt" | tr '\n' ' ')"
  done
  printf '   %-7s exit ms:  %s\n' exit "$(cut -d' ' -f5 "$work/exit.txt" | tr '\n' ' ')"
  printf '   %-7s write ms: %s\n' durable "$(tr '\n' ' ' <"$work/durable.txt")"
  # The flushes and renames, counted once each (strace slows the runs it watches).
  local strace_ok=0
  if command -v strace >/dev/null; then
    local trace=(strace -f -qq -o strace -e trace=fsync,fdatasync,rename,renameat,renameat2)
    run_once exit "${trace[@]}" && run_once small "${trace[@]}" && durable_once "${trace[@]}" && strace_ok=1
    # Those runs counted calls; their times stay out of the figures.
    for case in exit small durable; do sed -i '$d' "$work/$case.txt"; done
  fi
  local floor_ms none_ms small_ms large_ms floor_kb none_kb small_kb large_kb small_shown_kb large_shown_kb
  floor_ms=$(field floor 1); none_ms=$(field none 1); small_ms=$(field small 1); large_ms=$(field large 1)
  floor_kb=$(field floor 2); none_kb=$(field none 2); small_kb=$(field small 2); large_kb=$(field large 2)
  small_shown_kb=$(field small 3); large_shown_kb=$(field large 3)

  report_header
  report "start-up, no page file" "$none_ms" "$floor_ms" ms "<= 1.15x floor" \
    "$(holds "$none_ms <= 1.15 * $floor_ms")"
  report "start-up, 1 MiB (100 pages)" "$small_ms" "$floor_ms" ms "<= 1.15x floor" \
    "$(holds "$small_ms <= 1.15 * $floor_ms")"
  report "start-up, 100 MiB (10,000 pages)" "$large_ms" "$floor_ms" ms "<= 300 ms" \
    "$(holds "$large_ms <= 300")"
  local floor_cpu
  floor_cpu=$(field floor 4)
  report "  CPU until the frame, no page file" "$(field none 4)" "$floor_cpu" ms "(all threads)" -
  report "  CPU until the frame, 1 MiB" "$(field small 4)" "$floor_cpu" ms "(all threads)" -
  report "  CPU until the frame, 100 MiB" "$(field large 4)" "$floor_cpu" ms "(all threads)" -

  local floor10_ms first10_ms exit_ms durable_ms
  floor10_ms=$(field floor10 1); first10_ms=$(field first10 1)
  exit_ms=$(cut -d' ' -f5 "$work/exit.txt" | median); durable_ms=$(median <"$work/durable.txt")
  report "start-up, 10 MiB first page" "$first10_ms" "$floor10_ms" ms "<= 1.1x setPlainText floor" \
    "$(holds "$first10_ms <= 1.1 * $floor10_ms")"
  report "first frame, 100 MiB" "$large_ms" "$small_ms" ms "<= 1.2x the 1 MiB frame" \
    "$(holds "$large_ms <= 1.2 * $small_ms")"
  local huge_ms="" huge_kb=""
  if [ -s "$work/huge.txt" ]; then
    huge_ms=$(field huge 1); huge_kb=$(field huge 2)
    report "first frame, 1 GiB" "$huge_ms" "$small_ms" ms "<= 1.2x the 1 MiB frame" \
      "$(holds "$huge_ms <= 1.2 * $small_ms")"
  else
    echo "first frame, 1 GiB: left out, the machine has only $huge_note (needs 8 GiB of each)"
  fi
  report "exit, 1 MiB (settings as stored)" "$exit_ms" "$durable_ms" ms "<= 1.5x durable write" \
    "$(holds "$exit_ms <= 1.5 * $durable_ms")"
  local legacy_ms legacy8_ms
  legacy_ms=$(awk '{ print $1 + $5 }' "$work/legacy.txt" | median)
  legacy8_ms=$(awk '{ print $1 + $5 }' "$work/legacy8.txt" | median)
  report "start-up + exit, 100 MiB in CP932" "$legacy_ms" "$legacy8_ms" ms "<= 1.3x the same pages in UTF-8" \
    "$(holds "$legacy_ms <= 1.3 * $legacy8_ms")"
  if [ "$strace_ok" = 1 ]; then
    echo "   exit, 1 MiB, settings as stored: $(calls exit); first start (new settings file): $(calls small);" \
      "floor: $(calls durable)"
  else
    echo "   fsyncs and renames not counted: no strace"
  fi

  local f_mib s_mib l_mib
  f_mib=$(awk "BEGIN { print $floor_kb / 1024 }")
  report "peak memory, floor" "$f_mib" "$f_mib" MiB "" -
  report "peak memory, no page file" "$(awk "BEGIN { print $none_kb / 1024 }")" "$f_mib" MiB "" -
  s_mib=$(awk "BEGIN { print $small_kb / 1024 }")
  report "peak memory, 1 MiB" "$s_mib" "$(awk "BEGIN { print $f_mib + 1 }")" MiB \
    "<= 35 MiB (floor = file + floor peak)" "$(holds "$s_mib <= 35")"
  l_mib=$(awk "BEGIN { print $large_kb / 1024 }")
  report "peak memory, 100 MiB" "$l_mib" "$(awk "BEGIN { print $f_mib + 100 }")" MiB \
    "<= 1.5 x file + floor peak = $(awk "BEGIN { printf \"%.1f\", 150 + $f_mib }")" \
    "$(holds "$l_mib <= 150 + $f_mib")"
  report "peak memory, 100 MiB (new budget)" "$l_mib" "$(awk "BEGIN { print $f_mib + 100 }")" MiB \
    "<= 1.1 x (file + floor peak)" "$(holds "$l_mib <= 1.1 * (100 + $f_mib)")"
  if [ -n "$huge_kb" ]; then
    local h_mib
    h_mib=$(awk "BEGIN { print $huge_kb / 1024 }")
    report "peak memory, 1 GiB" "$h_mib" "$(awk "BEGIN { print $f_mib + 1024 }")" MiB \
      "<= 1.1 x (file + floor peak)" "$(holds "$h_mib <= 1.1 * (1024 + $f_mib)")"
  fi
  report "  resident once shown, 1 MiB" "$(awk "BEGIN { print $small_shown_kb / 1024 }")" \
    "$(awk "BEGIN { print $f_mib + 1 }")" MiB "(before the exit write)" -
  report "  resident once shown, 100 MiB" "$(awk "BEGIN { print $large_shown_kb / 1024 }")" \
    "$(awk "BEGIN { print $f_mib + 100 }")" MiB "(before the exit write)" -
}

# ---------------------------------------------------------------------------------------
# 2 and 3: Google Benchmark

# gbench BINARY NAME: runs it with repetitions into $work/NAME.csv, its console log beside.
gbench() {
  local binary=$1 name=$2
  shift 2
  [ -n "${BENCH_MIN_TIME:-}" ] && set -- --benchmark_min_time="$BENCH_MIN_TIME" "$@"
  # Interleaved repetitions spread any drift of the machine over the program and its floor alike.
  "$binary" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true \
    --benchmark_out="$work/$name.csv" --benchmark_out_format=csv "$@" >"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log"; exit 1; }
}
# ms CSV BENCHMARK: the median real time in ms of BENCHMARK (as "Load/1"; a minimum time set
# in the code adds "/min_time:S" to the name).
ms() {
  awk -F, -v want="$2" '{ name = $1; gsub(/"/, "", name); sub(/\/min_time:[0-9.]+/, "", name) }
    name == want "/real_time_median" {
    t = $3; u = $5
    if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3
    print t; found = 1 }
    END { if (!found) print "nan" }' "$1"
}
# share LOG NAME: the median of the figures NAME that a benchmark printed to its log, one
# line "share NAME value" per repetition.
share() {
  awk -v want="$2" '$1 == "share" && $2 == want { print $3 }' "$1" | median
}

store_figures() {
  echo
  echo "== page store: load and save, $reps repetitions (medians)"
  gbench "$bin/pm_store_bench" store
  local csv=$work/store.csv size
  report_header
  for size in 1 10 100; do
    local load floor_load save floor_save
    load=$(ms "$csv" "Load/$size"); floor_load=$(ms "$csv" "FloorLoad/$size")
    save=$(ms "$csv" "Save/$size"); floor_save=$(ms "$csv" "FloorSave/$size")
    report "load, $size MiB" "$load" "$floor_load" ms "<= 1.5x floor" "$(holds "$load <= 1.5 * $floor_load")"
    report "save, $size MiB" "$save" "$floor_save" ms "<= 1.5x floor" "$(holds "$save <= 1.5 * $floor_save")"
  done
  local ready wholeread
  ready=$(ms "$csv" Load/100); wholeread=$(ms "$csv" WholeReadFirst/100)
  report "all pages ready, 100 MiB" "$ready" "$wholeread" ms "<= 1.2x the whole read before" \
    "$(holds "$ready <= 1.2 * $wholeread")"
  report "  first page ready, 100 MiB" "$(ms "$csv" FirstPage/100)" "$wholeread" ms "(the store's making)" -
  local legacy utf8
  legacy=$(ms "$csv" "StartExit/mib:100/legacy:1"); utf8=$(ms "$csv" "StartExit/mib:100/legacy:0")
  report "start-up and exit, 100 MiB in CP932" "$legacy" "$utf8" ms "<= 1.3x the same pages in UTF-8" \
    "$(holds "$legacy <= 1.3 * $utf8")"
  local l10 l100 s10 s100
  l10=$(ms "$csv" Load/10); l100=$(ms "$csv" Load/100)
  s10=$(ms "$csv" Save/10); s100=$(ms "$csv" Save/100)
  report "load growth 10 -> 100 MiB" "$(awk "BEGIN { print $l100 / $l10 }")" \
    "$(awk "BEGIN { print $(ms "$csv" FloorLoad/100) / $(ms "$csv" FloorLoad/10) }")" x \
    "<= 11 (floor: the floor's growth)" "$(holds "$l100 <= 11 * $l10")"
  report "save growth 10 -> 100 MiB" "$(awk "BEGIN { print $s100 / $s10 }")" \
    "$(awk "BEGIN { print $(ms "$csv" FloorSave/100) / $(ms "$csv" FloorSave/10) }")" x \
    "<= 11 (floor: the floor's growth)" "$(holds "$s100 <= 11 * $s10")"
  echo "   where the time goes (ms; floor column: the plain floor of the same size):"
  for size in 1 10 100; do
    local part
    for part in Read Feed Views Replace; do
      local floor_ms
      case $part in
        Views | Replace) floor_ms=$(ms "$csv" "FloorSave/$size") ;;
        *) floor_ms=$(ms "$csv" "FloorLoad/$size") ;;
      esac
      report "  $part, $size MiB" "$(ms "$csv" "Part$part/$size")" "$floor_ms" ms "" -
    done
  done
}

flip_figures() {
  echo
  echo "== page flip in the real editor (offscreen), $reps repetitions (medians)"
  gbench "$bin/pm_flip_bench" flip
  local csv=$work/flip.csv
  local f10 f1m f10m
  f10=$(ms "$csv" Flip/10); f1m=$(ms "$csv" Flip/1024); f10m=$(ms "$csv" Flip/10240)
  report_header
  report "flip, 10 KiB page" "$f10" "$(ms "$csv" FloorFlip/10)" ms "< 5 ms" "$(holds "$f10 < 5")"
  report "flip, 1 MiB page" "$f1m" "$(ms "$csv" FloorFlip/1024)" ms "" -
  report "flip, 10 MiB page" "$f10m" "$(ms "$csv" FloorFlip/10240)" ms "<= 1.2x floor" \
    "$(holds "$f10m <= 1.2 * $(ms "$csv" FloorFlip/10240)")"
  local size
  for size in 10 1024 10240; do
    report "flip to a kept page, $size KiB" "$(ms "$csv" "KeptFlip/$size")" "$(ms "$csv" "FloorFlip/$size")" ms "" -
  done
  report "  memory kept, 10 MiB pages" "$(awk "BEGIN { print 100 * $(share "$work/flip.log" kept_heap/10240) }")" 100 % \
    "(% of a page's size)" -
  local k10 k10m g10m
  k10=$(ms "$csv" FirstKey/10/iterations:5); k10m=$(ms "$csv" FirstKey/10240/iterations:5)
  g10m=$(awk "BEGIN { print 100 * $(share "$work/flip.log" heap_growth/10240) }")
  report "first key, 10 KiB page" "$k10" "$(ms "$csv" FloorFirstKey/10/iterations:5)" ms "" -
  report "first key, 10 MiB page" "$k10m" "$(ms "$csv" FloorFirstKey/10240/iterations:5)" ms \
    "<= 2x the 10 KiB page" "$(holds "$k10m <= 2 * $k10")"
  report "  heap it leaves, 10 MiB page" "$g10m" 10 % "<= 10 % of the page's size" "$(holds "$g10m <= 10")"
  echo "   where the time goes (ms; floor column: the floor's whole flip):"
  for size in 10 1024 10240; do
    report "  store the page left, $size KiB" "$(ms "$csv" "PartStore/$size")" "$(ms "$csv" "FloorFlip/$size")" ms "" -
    report "  show the page, $size KiB" "$(ms "$csv" "PartShow/$size")" "$(ms "$csv" "FloorFlip/$size")" ms "" -
  done
  echo "   one long line without break points (hex) against the same length of words:"
  local kb what
  for kb in 1000 10000; do
    for what in Flip Type; do
      local unbroken words label
      unbroken=$(ms "$csv" "LongLine$what/words:0/kB:$kb/iterations:1")
      words=$(ms "$csv" "LongLine$what/words:1/kB:$kb/iterations:1")
      case $what in Flip) label="flip to" ;; Type) label="type a key on" ;; esac
      report "$label a $((kb / 1000)) MB line" "$unbroken" "$words" ms "<= 2x the line of words" \
        "$(holds "$unbroken <= 2 * $words")"
    done
  done
}

find_figures() {
  echo
  echo "== find across 10,000 pages (100 MiB), the word on the last page or nowhere, $reps repetitions (medians)"
  gbench "$bin/pm_find_bench" find
  local csv=$work/find.csv kind
  report_header
  for kind in Last None; do
    local t f
    t=$(ms "$csv" "FindAscii$kind"); f=$(ms "$csv" "FloorAscii$kind")
    report "find ASCII word, $kind" "$t" "$f" ms "<= 3x memmem" "$(holds "$t <= 3 * $f")"
  done
  report "  memmem over the file in one piece" "$(ms "$csv" FloorAsciiLastWhole)" "$(ms "$csv" FloorAsciiLast)" ms "" -
  for kind in Last None; do
    local t f
    t=$(ms "$csv" "FindJapanese$kind"); f=$(ms "$csv" "FloorJapanese${kind}Memmem")
    report "find folded Japanese word, $kind" "$t" "$f" ms "<= 1.5x memmem (word as on page)" "$(holds "$t <= 1.5 * $f")"
    report "  a plain folding loop, $kind" "$(ms "$csv" "FloorJapanese$kind")" "$f" ms "" -
  done
  echo "   a word that repeats itself (\"00 \" x 300 + \"01\") over 3 MB of \"00 \", against memmem of it:"
  local dir t f
  f=$(ms "$csv" FloorRepetitive)
  for dir in Forward Backward; do
    t=$(ms "$csv" "FindRepetitive$dir")
    report "find a repetitive word, $dir" "$t" "$f" ms "<= 2x memmem" "$(holds "$t <= 2 * $f")"
  done
  t=$(ms "$csv" FindRepetitiveKana); f=$(ms "$csv" FloorRepetitiveKana)
  report "find a repetitive kana word" "$t" "$f" ms "<= 3x memmem" "$(holds "$t <= 3 * $f")"
}

start_display
startup_figures
store_figures
flip_figures
find_figures

echo
if [ "$misses" -eq 0 ]; then echo "every budget met"; else echo "$misses budget(s) missed"; fi
