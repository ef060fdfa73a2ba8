#!/usr/bin/env bash
# Inputs a second of the game's four fuzz targets (WorldScript, LevelScript, SavedEntity,
# ProfileScript), each against its peer: the same target with QUILLIMET_FUZZ_PRODUCT_IO=1, which
# keeps the program's disk syncs and the job thread's 100 ms pause between jobs, as the harnesses had
# them before they set those aside. Each run starts from a copy of the committed corpus; the runs
# interleave (ours, peer) so that drift of the machine hits both alike. The goal is 200 a second.
#
#   bench/FuzzRateBench.sh [fuzz build folder] [seconds a run]     (defaults: build-fuzz 20)
# The fuzz build: ./build.sh fuzz (clang, libFuzzer).
set -euo pipefail

build=$(cd "${1:-build-fuzz}" && pwd)
seconds=${2:-20}
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quillimet-fuzzrate-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The exec/s of the last status line libFuzzer prints.
rate() {
    local target=$1 peer=$2 corpus="$work/corpus-$1-$2"
    rm -rf "$corpus"
    cp -r "$source/fuzz/corpus/$target" "$corpus"
    QUILLIMET_FUZZ_PRODUCT_IO=$peer "$build/fuzz/fuzz_$target" -max_total_time="$seconds" \
        -print_final_stats=1 "$corpus" 2>"$work/log" >/dev/null || true
    grep -o 'exec/s: [0-9]*' "$work/log" | tail -1 | awk '{ print $2 }'
}

printf '%-14s %10s %10s %8s\n' target "inputs/s" "peer" ratio
for target in WorldScript LevelScript SavedEntity ProfileScript; do
    [ -x "$build/fuzz/fuzz_$target" ] || { echo "no fuzz target at $build/fuzz/fuzz_$target" >&2; exit 1; }
    ours=$(rate "$target" 0)
    peer=$(rate "$target" 1)
    awk -v t="$target" -v o="${ours:-0}" -v p="${peer:-0}" \
        'BEGIN { printf "%-14s %10d %10d %8s\n", t, o, p, (p > 0 ? sprintf("%.1fx", o / p) : "-") }'
done
