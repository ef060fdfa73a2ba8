#!/usr/bin/env bash
# Whole-process start-up: build/quillimet, headless in its build folder, from its start to the end
# of its first drawn frame (QUILLIMET_QUIT_AFTER=1), against bench_StartupPeer, a bare SDL2 program that opens a
# 1024 x 768 OpenGL 3.3 core window, clears it and swaps once, on the same video and GL driver. Wall
# time and peak memory (the largest resident set) of each process; the runs interleave (ours, peer,
# ours, peer, ...) so that drift of the machine hits both alike, and the medians and the median of
# the per-round ratios are printed.
#
#   bench/StartupBench.sh [build folder] [rounds]     (defaults: build 11)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
rounds=${2:-11}
program="$build/quillimet"
peer="$build/bench/bench_StartupPeer"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
[ -x "$peer" ] || { echo "no peer at $peer (built with the benchmarks)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (Debian: time)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quillimet-startupbench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/xdg" "$work/runtime"
chmod 700 "$work/runtime"
export QUILLIMET_HEADLESS=1 QUILLIMET_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/xdg"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QUILLIMET_QUIT_AFTER=1

# The run ends after its first drawn frame, as its start-up script no longer quits; check once that it
# started.
(cd "$build" && "$program" 2>"$work/log.txt") || { echo "the program failed" >&2; exit 1; }
grep -q "Application initialized" "$work/log.txt" || { echo "the program did not start" >&2; exit 1; }

# "<seconds> <peak KiB>" of one run, its output thrown away.
run() {
    local start end
    start=$EPOCHREALTIME
    (cd "$build" && /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1)
    end=$EPOCHREALTIME
    echo "$start $end $(tail -n 1 "$work/peak")" | awk '{ printf "%.6f %d\n", $2 - $1, $3 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/rounds"
for ((round = 0; round < rounds; round++)); do
    ours=$(run "$program")
    theirs=$(run "$peer")
    echo "$ours $theirs" >>"$work/rounds"
done

column() { awk -v c="$1" '{ print $c }' "$work/rounds" | median; }
timeRatio=$(awk '{ print $1 / $3 }' "$work/rounds" | median)
peakRatio=$(awk '{ print $2 / $4 }' "$work/rounds" | median)
awk -v ot="$(column 1)" -v om="$(column 2)" -v pt="$(column 3)" -v pm="$(column 4)" -v tr="$timeRatio" \
    -v mr="$peakRatio" -v r="$rounds" 'BEGIN {
    printf "start-up to quit, %d rounds (medians)\n", r
    printf "ours: %.3f s, peak %.1f MiB\n", ot, om / 1024
    printf "peer: %.3f s, peak %.1f MiB\n", pt, pm / 1024
    printf "time ours/peer:   %.2f (goal <= 3.0) %s\n", tr, tr <= 3.0 ? "met" : "NOT met"
    printf "memory ours/peer: %.2f (goal <= 1.5) %s\n", mr, mr <= 1.5 ? "met" : "NOT met"
}'
