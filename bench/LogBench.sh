#!/usr/bin/env bash
# Whole-process cost of logging: build/quillimet runs a start-up script of N "echo" lines (each one
# console line, copied to stderr in a headless run) against lua5.4 writing the same N lines to
# stderr. An empty script on both sides measures start-up, which is subtracted. The runs
# interleave (ours, Lua, ours empty, Lua empty, ...) so that drift of the machine hits both alike;
# the medians and the median of the per-round ratios are printed.
#
#   bench/LogBench.sh [build folder] [lines] [rounds]     (defaults: build 200000 7)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
lines=${2:-200000}
rounds=${3:-7}
program="$build/quillimet"
command -v lua5.4 >/dev/null || { echo "lua5.4 is needed (Debian: lua5.4)" >&2; exit 1; }
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quillimet-logbench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/full/Data/Scripts" "$work/empty/Data/Scripts" "$work/xdg" "$work/runtime"
chmod 700 "$work/runtime"

# The program runs Data/Scripts/init.osc of its working folder at start; script lines end in CR LF.
awk -v n="$lines" 'BEGIN { for (i = 0; i < n; i++) printf "echo \"line %d of the log benchmark\"\r\n", i;
                           printf "quit\r\n" }' >"$work/full/Data/Scripts/init.osc"
printf 'quit\r\n' >"$work/empty/Data/Scripts/init.osc"
awk -v n="$lines" 'BEGIN { for (i = 0; i < n; i++) printf "io.stderr:write(\"line %d of the log benchmark\\n\")\n", i }' \
    >"$work/full.lua"
: >"$work/empty.lua"

export QUILLIMET_HEADLESS=1 QUILLIMET_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/xdg"

# Both write the same text: check once that every line arrives.
(cd "$work/full" && "$program" 2>"$work/ours.txt")
lua5.4 "$work/full.lua" 2>"$work/lua.txt"
last="line $((lines - 1)) of the log benchmark"
grep -qx "$last" "$work/ours.txt" || { echo "the program did not log every line" >&2; exit 1; }
[ "$(grep -c 'of the log benchmark$' "$work/ours.txt")" = "$(wc -l <"$work/lua.txt")" ] ||
    { echo "the two sides wrote different line counts" >&2; exit 1; }

# Seconds of one run of a command, stderr into /dev/null on both sides.
seconds() {
    local folder=$1
    shift
    local start end
    start=$EPOCHREALTIME
    (cd "$folder" && "$@" 2>/dev/null)
    end=$EPOCHREALTIME
    echo "$start $end" | awk '{ printf "%.6f\n", $2 - $1 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/rounds"
for ((round = 0; round < rounds; round++)); do
    oursFull=$(seconds "$work/full" "$program")
    luaFull=$(seconds "$work" lua5.4 "$work/full.lua")
    oursEmpty=$(seconds "$work/empty" "$program")
    luaEmpty=$(seconds "$work" lua5.4 "$work/empty.lua")
    echo "$oursFull $luaFull $oursEmpty $luaEmpty" >>"$work/rounds"
done

column() { awk -v c="$1" '{ print $c }' "$work/rounds" | median; }
oursFull=$(column 1)
luaFull=$(column 2)
oursEmpty=$(column 3)
luaEmpty=$(column 4)
pairRatio=$(awk '{ print ($1 - $3) / ($2 - $4) }' "$work/rounds" | median)
awk -v of="$oursFull" -v lf="$luaFull" -v oe="$oursEmpty" -v le="$luaEmpty" -v pr="$pairRatio" \
    -v n="$lines" -v r="$rounds" 'BEGIN {
    printf "%d lines, %d rounds (medians, seconds)\n", n, r
    printf "ours: %.3f whole, %.3f start-up -> %.0f ns/line\n", of, oe, (of - oe) * 1e9 / n
    printf "Lua:  %.3f whole, %.3f start-up -> %.0f ns/line\n", lf, le, (lf - le) * 1e9 / n
    printf "ours/Lua without start-up: %.3f (median of the rounds: %.3f; goal <= 0.5) %s\n",
           (of - oe) / (lf - le), pr, pr <= 0.5 ? "met" : "NOT met"
}'
