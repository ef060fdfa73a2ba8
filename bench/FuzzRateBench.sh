#!/usr/bin/env bash
# Inputs a second of the game's four fuzz targets (WorldScript, LevelScript, SavedEntity,
# ProfileScript), each against its peer: the same target with QUILLIMET_FUZZ_PRODUCT_IO=1, which
# keeps the program's disk syncs and the job thread's 100 ms pause between jobs, as the harnesses had
# them before they set those aside. Both run with the target's flags (fuzz/<target>.flags, where
# there is one). Each run starts from a copy of the committed corpus; the runs
# interleave (ours, peer) so that drift of the machine hits both alike. The goal is 200 a second;
# the CPU time each input took is printed beside the rates.
#
#   bench/FuzzRateBench.sh [fuzz build folder] [seconds a run]     (defaults: build-fuzz 20)
# The fuzz build: ./build.sh fuzz (clang, libFuzzer).
set -euo pipefail

build=$(cd "${1:-build-fuzz}" && pwd)
seconds=${2:-20}
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quillimet-fuzzrate-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The exec/s of the last status line libFuzzer prints, and the run's CPU time (user and system, in
# ms) for each input it ran: on a loaded machine the rate follows the load, the CPU time far less.
rate() {
    local target=$1 peer=$2 corpus="$work/corpus-$1-$2" TIMEFORMAT='%3U %3S' cpu rate units
    rm -rf "$corpus"
    cp -r "$source/fuzz/corpus/$target" "$corpus"
    local flags=()
    [ -f "$source/fuzz/$target.flags" ] && mapfile -t flags < <(grep -v -e '^#' -e '^$' "$source/fuzz/$target.flags")
    cpu=$({ time QUILLIMET_FUZZ_PRODUCT_IO=$peer "$build/fuzz/fuzz_$target" -max_total_time="$seconds" \
        -print_final_stats=1 "${flags[@]}" "$corpus" 2>"$work/log" >/dev/null || true; } 2>&1)
    rate=$(grep -o 'exec/s: [0-9]*' "$work/log" | tail -1 | awk '{ print $2 }')
    units=$(grep -o 'number_of_executed_units: [0-9]*' "$work/log" | awk '{ print $2 }')
    echo "$cpu" | awk -v r="${rate:-0}" -v u="${units:-0}" \
        '{ printf "%d %.1f\n", r, (u > 0 ? ($1 + $2) * 1000 / u : 0) }'
}

printf '%-14s %10s %10s %8s %12s %12s\n' target "inputs/s" "peer" ratio "cpu ms/input" "peer"
for target in WorldScript LevelScript SavedEntity ProfileScript; do
    [ -x "$build/fuzz/fuzz_$target" ] || { echo "no fuzz target at $build/fuzz/fuzz_$target" >&2; exit 1; }
    read -r ours oursCpu < <(rate "$target" 0)
    read -r peer peerCpu < <(rate "$target" 1)
    awk -v t="$target" -v o="${ours:-0}" -v p="${peer:-0}" -v oc="$oursCpu" -v pc="$peerCpu" \
        'BEGIN { printf "%-14s %10d %10d %8s %12.1f %12.1f\n", t, o, p, (p > 0 ? sprintf("%.1fx", o / p) : "-"), oc, pc }'
done
