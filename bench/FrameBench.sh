#!/usr/bin/env bash
# Frame cost, frame pacing and memory of the running game against a peer 3D casual game on the same
# driver: Debian's neverball (installed here when missing; a different game, used only as a
# yardstick). Both draw with llvmpipe on the same pinned processors and the same number of its
# threads, and bench/SwapTimer.cpp (preloaded into both) finishes each frame before its swap and
# notes the wall clock and the process's CPU time.
#
#   - A running level: a mission of level_1_01 played for 150 s (beds planted, flowers blooming,
#     bees and jars at work) and saved, then resumed headless through the menus; the frames between
#     two console markers 20 s and 25 s into play. The main menu likewise, 16 s to 22 s after start.
#     Both at 1024 x 768 and 1920 x 1080, against the peer's title at the same sizes, in rounds
#     that interleave ours and the peer's runs; ms per frame (wall and CPU) and the ratios.
#   - The glow: the same level at 1024 x 768 in one run whose glow rectangle is moved off the screen
#     and back every 1.5 s (the run's own frames on both sides, so its level, heap and processors are
#     the same); each second without the glow against the mean of the seconds with it on either
#     side, in processor time: its share of the frame.
#   - A real window (Xvfb, xdotool): the CPU of the idle main menu, of the map page and of the pause
#     page over 20 s each, in percent of one processor.
#   - Memory: the peak resident set of the level's runs (start-up and load included) and the
#     resident set while it plays, at 1920 x 1080; and the peak of a small headless window on a
#     large desktop, as the game's own tests run.
#
#   bench/FrameBench.sh [build folder] [rounds] [processors] [parts]   (defaults: build 3 quiet all)
#
# parts: "all", or a comma list of "frames" (the level, the menu, the peer and the glow), "glow" (the
# glow alone), "window"
# (the real window's CPU) and "memory" (the small window's peak; the level's memory comes with
# frames). Every part runs once a round, and the figures are the medians over the rounds.
#
# processors: a list for taskset (e.g. 0-3), or "quiet" (or quiet:N), the 4 (N) processors the
# machine used least over two seconds before the run: on a shared machine others' load lands
# elsewhere. The load is printed with the figures.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
rounds=${2:-3}
cpus=${3:-quiet}
parts=${4:-all}
[ "$parts" = all ] && parts=frames,window,memory
part() { [[ ",$parts," == *",$1,"* ]]; }
# The busy share of each processor over two seconds, and the least busy ones in ascending order.
quiet_cpus() {
    local count=$1 before after
    before=$(awk '/^cpu[0-9]/ { print $1, $2 + $3 + $4 + $7 + $8, $5 + $6 }' /proc/stat)
    sleep 2
    after=$(awk '/^cpu[0-9]/ { print $1, $2 + $3 + $4 + $7 + $8, $5 + $6 }' /proc/stat)
    paste <(echo "$before") <(echo "$after") |
        awk '{ busy = $5 - $2; idle = $6 - $3; printf "%s %.4f\n", substr($1, 4), busy / (busy + idle + 1e-9) }' |
        sort -k2 -g | head -n "$count" | cut -d' ' -f1 | sort -n | paste -sd,
}
if [[ "$cpus" == quiet* ]]; then
    count=${cpus#quiet}
    count=${count#:}
    cpus=$(quiet_cpus "${count:-4}")
    echo "the least used processors: $cpus" >&2
fi
program="$build/quillimet"
timer="$build/bench/libbench_swaptimer.so"
autoplan="$build/tools/autoplan"
peer=/usr/games/neverball
for need in "$program" "$timer" "$autoplan"; do
    [ -e "$need" ] || { echo "missing $need (build the project with its benchmarks)" >&2; exit 1; }
done
for tool in Xvfb xdotool /usr/bin/time taskset; do
    command -v "$tool" >/dev/null || { echo "$tool is needed (Debian: xvfb, xdotool, time, util-linux)" >&2; exit 1; }
done
if part frames && [ ! -x "$peer" ]; then
    echo "installing the peer (Debian's neverball) ..." >&2
    if [ "$(id -u)" = 0 ]; then
        apt-get install -y neverball >/dev/null
    else
        sudo apt-get install -y neverball >/dev/null
    fi
fi

# The llvmpipe threads: one per pinned processor.
threads=$(taskset -c "$cpus" nproc)
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS="$threads" SDL_AUDIODRIVER=dummy

work=$(mktemp -d "${TMPDIR:-/tmp}/quillimet-framebench-XXXXXX")
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Rounds whose run gave no figure (nan) are left out of the medians and ranges.
numbers() { grep -E '^-?[0-9]+(\.[0-9]*)?([eE][-+]?[0-9]+)?$' || true; }
median() { numbers | sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
range() { numbers | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }

# A fresh run folder for the game: Data, a runtime folder and a user folder with the given config.
game_folder() {
    local dir=$1 config=$2
    rm -rf "$dir"
    mkdir -p "$dir/rt" "$dir/user/TrevinorGames"
    chmod 700 "$dir/rt"
    ln -s "$build/Data" "$dir/Data"
    if [ -d "$work/mission" ]; then
        cp -r "$work/mission" "$dir/user/TrevinorGames/Quillimet"
    else
        mkdir -p "$dir/user/TrevinorGames/Quillimet"
    fi
    printf '%b' "$config" >"$dir/user/TrevinorGames/Quillimet/config.osc"
}

# The game headless in a folder with its input plan: plan text, screen, extra environment.
headless() {
    local dir=$1 plan=$2 frames=$3
    shift 3
    mkdir -p "$dir/plan"
    printf '%b' "$plan" >"$dir/plan/plan.txt"
    "$autoplan" "$dir/plan/plan.txt" "$dir/plan" >/dev/null
    (cd "$dir" && env QUILLIMET_HEADLESS=1 QUILLIMET_RUNTIME_DIR="$dir/rt" XDG_DATA_HOME="$dir/user" \
        QUILLIMET_DESKTOP=2560x1440 QUILLIMET_FIXED_DT=0.0166667 QUILLIMET_TICK0=100000 \
        QUILLIMET_INPUT="$dir/plan/input.txt" QUILLIMET_QUIT_AFTER="$frames" "$@")
}

# The mission: level_1_01 started from the map, its beds planted and tended for 150 s, saved from
# the pause page (dt 0.1 s, so that it takes few frames).
make_mission() {
    local dir="$work/make" plan
    game_folder "$dir" 'screensize 800 600\r\nfullscreen 0\r\nLastProfile profile0\r\n'
    printf 'sp PlayerName Tester\r\nSetLevelState "level_1_01" 1\r\n' >"$dir/user/TrevinorGames/Quillimet/profile0.osc"
    plan='dt 0.1\nscreen 800 600\nbudget 220\n6 point 980 606\n13 point 1390 1140\n'
    for t in 70 86 102; do
        plan+="$t click seed_w1_1\n"
        for bed in 1 2 3 4 5 6 7 8; do plan+="$t click bed_$bed\n"; done
    done
    for t in 118 134; do
        for bed in 1 2 3 4 5 6 7 8; do plan+="$t click bed_$bed\n"; done
    done
    plan+='151 point 100 30\n160 point 740 840\n170 console\n170.1 text quit\n170.2 key Return\n'
    mkdir -p "$dir/plan"
    printf '%b' "$plan" >"$dir/plan/plan.txt"
    "$autoplan" "$dir/plan/plan.txt" "$dir/plan" >/dev/null
    (cd "$dir" && env QUILLIMET_HEADLESS=1 QUILLIMET_RUNTIME_DIR="$dir/rt" XDG_DATA_HOME="$dir/user" \
        QUILLIMET_DESKTOP=1920x1200 QUILLIMET_FIXED_DT=0.1 QUILLIMET_TICK0=100000 \
        QUILLIMET_INPUT="$dir/plan/input.txt" QUILLIMET_QUIT_AFTER=2200 taskset -c "$cpus" "$program" >"$dir/log.txt" 2>&1) || true
    local saved="$dir/user/TrevinorGames/Quillimet"
    [ -e "$saved/profile0_level.osc" ] || { echo "the mission was not saved (see $dir/log.txt)" >&2; exit 1; }
    mkdir -p "$work/mission"
    cp "$saved"/profile0*.osc "$work/mission/"
}

# Console lines that mark the frames measured, at a time of play.
marker() { awk -v t="$1" -v m="$2" 'BEGIN { printf "%g console\\n%g text echo FRAMEBENCH-%s\\n%g key Return\\n%g console\\n", t, t, m, t + 0.05, t + 0.1 }'; }
quit_at() { awk -v t="$1" 'BEGIN { printf "%g console\\n%g text quit\\n%g key Return\\n", t, t + 0.05, t + 0.1 }'; }

# The glow's pairs: segments of 1.5 s from 18 s into play, the even ones with the glow's rectangle
# in its place, the odd ones with it off the screen, each marked by an echo once it is moved.
GLOW_SEGMENTS=15
glow_segments() {
    awk -v n="$GLOW_SEGMENTS" 'BEGIN {
        for (i = 0; i < n; ++i) {
            t = 18 + 1.5 * i
            printf "%g console\n%g text enter Interface\n%g key Return\n", t, t, t + 0.02
            printf "%g text enter GlowRectangle\n%g key Return\n", t + 0.1, t + 0.12
            printf "%g text sp IPosition 0 %d\n%g key Return\n", t + 0.2, (i % 2) ? 100000 : 0, t + 0.22
            printf "%g text echo FRAMEBENCH-G%d\n%g key Return\n%g console\n", t + 0.3, i, t + 0.32, t + 0.4
        }
        printf "%g console\n%g text quit\n%g key Return\n", 18 + 1.5 * n, 18 + 1.5 * n + 0.05, 18 + 1.5 * n + 0.1
    }'
}

# The plan of a scene at a size: the main menu, or the mission resumed through Play and Yes; the
# glow variant then moves the glow's rectangle off the screen and back.
scene_plan() {
    local scene=$1 w=$2 h=$3 units
    units=$((1200 * w / h))
    local plan="dt 0.0166667\nscreen $w $h\nbudget 40\n"
    if [ "$scene" = menu ]; then
        plan+="$(marker 16 BEGIN)$(marker 22 END)$(quit_at 22.5)"
    else
        plan+="6 point $((units - 620)) 606\n10 point $((units / 2 - 230)) 600\n"
        if [ "$scene" = glow ]; then
            plan+="$(glow_segments)"
        else
            plan+="$(marker 20 BEGIN)$(marker 25 END)$(quit_at 25.5)"
        fi
    fi
    echo "$plan"
}

# ms per frame, wall and CPU, of the swaps between two log lines (the first 10 after the first
# left out: the console closing), or between two frame numbers.
frame_cost() {
    local log=$1 from=$2 to=$3
    awk -v from="$from" -v to="$to" '
        $1 == "SWAPTIMER" { n = $2; wall[n] = $3; cpu[n] = $4; last = n }
        from !~ /^[0-9]+$/ && index($0, "FRAMEBENCH-" from) > 0 && first == "" { first = last + 10 }
        to !~ /^[0-9]+$/ && index($0, "FRAMEBENCH-" to) > 0 && end == "" { end = last }
        END {
            if (from ~ /^[0-9]+$/) first = from
            if (to ~ /^[0-9]+$/) end = to
            if (first == "" || end == "" || end <= first || !(first in wall) || !(end in wall)) { print "nan nan"; exit }
            printf "%.3f %.3f\n", (wall[end] - wall[first]) / (end - first) / 1000, (cpu[end] - cpu[first]) / (end - first) / 1000
        }' "$log"
}

# One run of ours: "<wall ms> <cpu ms> <peak KiB> <resident KiB while measured>".
our_frames() {
    local scene=$1 w=$2 h=$3 dir="$work/ours-$1-$2"
    game_folder "$dir" "screensize $w $h\\r\\nfullscreen 0\\r\\nLastProfile profile0\\r\\n"
    headless "$dir" "$(scene_plan "$scene" "$w" "$h")" 4000 \
        LD_PRELOAD="$timer" taskset -c "$cpus" /usr/bin/time -f %M -o "$dir/peak" "$program" >"$dir/log.txt" 2>&1 &
    local runner=$! pid="" resident=0
    # The resident set while the measured frames run, from the process itself.
    while kill -0 "$runner" 2>/dev/null; do
        [ -z "$pid" ] && pid=$(pgrep -n -f "^$program" -P "$(pgrep -n -f "time -f %M -o $dir/peak" || echo 1)" || true)
        if [ -n "$pid" ] && grep -q FRAMEBENCH-BEGIN "$dir/log.txt" && ! grep -q FRAMEBENCH-END "$dir/log.txt"; then
            local now
            now=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
            [ "${now:-0}" -gt "$resident" ] && resident=$now
        fi
        sleep 0.2
    done
    wait "$runner" || true
    echo "$(frame_cost "$dir/log.txt" BEGIN END) $(tail -n 1 "$dir/peak" 2>/dev/null || echo 0) $resident"
}

# One run of the peer's title: "<wall ms> <cpu ms>" over its frames 100 to 199.
peer_frames() {
    local w=$1 h=$2 home="$work/peer-home"
    rm -rf "$home"
    mkdir -p "$home/.neverball"
    printf 'fullscreen 0\nwidth %s\nheight %s\n' "$w" "$h" >"$home/.neverball/neverballrc"
    # The peer has been seen to stop swapping after a hundred frames: a hung run ends after 5 minutes
    # and its round is left without the peer's figure.
    HOME="$home" SDL_VIDEODRIVER=offscreen SWAPTIMER_EXIT=200 LD_PRELOAD="$timer" \
        timeout 300 taskset -c "$cpus" "$peer" >"$work/peer.log" 2>&1 || true
    frame_cost "$work/peer.log" 100 199
}

# The glow's shares of one run: for each segment without it, 1 - its ms of processor time a frame
# over the mean of its two neighbours' (50 frames each, from 20 frames after the console's echo,
# once the console has closed), one line each.
glow_shares() {
    local dir="$work/ours-glow-1024"
    game_folder "$dir" 'screensize 1024 768\r\nfullscreen 0\r\nLastProfile profile0\r\n'
    headless "$dir" "$(scene_plan glow 1024 768)" 6000 LD_PRELOAD="$timer" taskset -c "$cpus" "$program" \
        >"$dir/log.txt" 2>&1 || true
    awk -v n="$GLOW_SEGMENTS" '
        $1 == "SWAPTIMER" { f = $2; cpu[f] = $4; last = f }
        match($0, /FRAMEBENCH-G[0-9]+/) {
            i = substr($0, RSTART + 12, RLENGTH - 12)
            if (!(i in start)) start[i] = last + 20
        }
        END {
            for (i = 0; i < n; ++i) {
                a = start[i]; b = a + 50
                cost[i] = (i in start && (a in cpu) && (b in cpu)) ? (cpu[b] - cpu[a]) / 50 : -1
            }
            for (i = 1; i + 1 < n; i += 2) {
                if (cost[i - 1] > 0 && cost[i] > 0 && cost[i + 1] > 0) {
                    on = (cost[i - 1] + cost[i + 1]) / 2
                    printf "%.4f %.3f %.3f\n", 1 - cost[i] / on, on / 1000, cost[i] / 1000
                }
            }
        }' "$dir/log.txt"
}

echo "setting up the mission ..." >&2
make_mission

# A real window under Xvfb: "<idle main menu %> <map page %> <pause page %>" of one processor over
# 20 s each.
display=:$((90 + RANDOM % 100))
start_xvfb() {
    Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    sleep 2
}
window_cpu() {
    local game
    # The game in a real window in a run folder of its own (the mission's player), its pid in game.
    start_window_game() {
        local window=$1
        game_folder "$window" 'screensize 1024 768\r\nfullscreen 0\r\nLastProfile profile0\r\n'
        # Without the saved mission, Play leads to the map instead of the question whether to go on.
        if [ "${2:-}" = fresh ]; then
            rm -f "$window/user/TrevinorGames/Quillimet"/profile0_*.osc
            sed -i '/^MissionInProgress/d' "$window/user/TrevinorGames/Quillimet/profile0.osc"
        fi
        (cd "$window" && exec env DISPLAY="$display" QUILLIMET_RUNTIME_DIR="$window/rt" XDG_DATA_HOME="$window/user" \
            taskset -c "$cpus" "$program" >"$window/log.txt" 2>&1) &
        game=$!
    }
    stop_window_game() {
        kill -TERM "$game" 2>/dev/null || true
        wait "$game" 2>/dev/null || true
    }
    cpu_percent() {  # of the game over $1 seconds
        local hz t0 t1 s0 s1
        hz=$(getconf CLK_TCK)
        t0=$(awk '{ print $14 + $15 }' "/proc/$game/stat")
        s0=$EPOCHREALTIME
        sleep "$1"
        t1=$(awk '{ print $14 + $15 }' "/proc/$game/stat")
        s1=$EPOCHREALTIME
        awk -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$hz" 'BEGIN { printf "%.0f", (b - a) / hz / (e - s) * 100 }'
    }
    click() {  # interface units of a 1024 x 768 window (1600 x 1200 units)
        local id
        id=$(DISPLAY=$display xdotool search --name "Quillimet" | head -n 1)
        DISPLAY=$display xdotool mousemove --window "$id" $(($1 * 768 / 1200)) $(($2 * 768 / 1200)) click 1
    }
    local menu map pause
    start_window_game "$work/window"
    sleep 30
    menu=$(cpu_percent 20)
    click 980 606
    sleep 3
    click 570 600
    sleep 40
    DISPLAY=$display xdotool key Escape
    sleep 5
    pause=$(cpu_percent 20)
    stop_window_game
    # The map: Play, the zoom and the missions' fade, then at rest with the pointer over the sea.
    start_window_game "$work/window-map" fresh
    sleep 30
    click 980 606
    sleep 8
    map=$(cpu_percent 20)
    stop_window_game
    echo "$menu $map $pause"
}
part window && start_xvfb

: >"$work/rounds"
for ((round = 0; round < rounds; round++)); do
    if part frames; then
        for size in 1024x768 1920x1080; do
            w=${size%x*}
            h=${size#*x}
            echo "round $((round + 1)) of $rounds, $size ..." >&2
            level=$(our_frames level "$w" "$h")
            theirs=$(peer_frames "$w" "$h")
            menu=$(our_frames menu "$w" "$h")
            echo "$size $level $theirs $menu" >>"$work/rounds"
        done
    fi
    if part frames || part glow; then
        echo "round $((round + 1)) of $rounds, the glow ..." >&2
        glow_shares | sed 's/^/glow /' >>"$work/rounds"
    fi
    if part window; then
        echo "round $((round + 1)) of $rounds, the real window ..." >&2
        echo "window $(window_cpu)" >>"$work/rounds"
    fi
    if part memory; then
        # A small window on a large desktop, headless, as the game's own tests run it: the peak.
        small="$work/ours-small"
        game_folder "$small" 'screensize 800 600\r\nfullscreen 0\r\nLastProfile profile0\r\n'
        (headless "$small" "$(scene_plan level 800 600)" 4000 QUILLIMET_DESKTOP=1920x1200 \
            taskset -c "$cpus" /usr/bin/time -f %M -o "$small/peak" "$program" >"$small/log.txt" 2>&1) || true
        echo "small $(tail -n 1 "$small/peak" 2>/dev/null || echo 0)" >>"$work/rounds"
    fi
done
cp "$work/rounds" "$build/bench/FrameBench.rounds"

# The figures: medians over the rounds, with their ranges.
col() { awk -v size="$1" -v c="$2" '$1 == size { print $c }' "$work/rounds"; }
ratio() { awk -v size="$1" -v a="$2" -v b="$3" '$1 == size && $b > 0 { printf "%.3f\n", $a / $b }' "$work/rounds"; }
report() {
    local size=$1 goal=$2
    local lw pw mw lr mr
    lw=$(col "$size" 2 | median)
    pw=$(col "$size" 6 | median)
    mw=$(col "$size" 8 | median)
    lr=$(ratio "$size" 2 6 | median)
    mr=$(ratio "$size" 8 6 | median)
    printf "%s: level %.1f ms (cpu %.1f), main menu %.1f ms (cpu %.1f), peer's title %.1f ms (cpu %.1f)\n" "$size" \
        "$lw" "$(col "$size" 3 | median)" "$mw" "$(col "$size" 9 | median)" "$pw" "$(col "$size" 7 | median)"
    printf "  level / peer %.2f (range %s), goal <= %s: %s\n" "$lr" "$(ratio "$size" 2 6 | range)" "$goal" \
        "$(verdict "$lr" "$goal")"
    printf "  main menu / peer %.2f (range %s); cpu level / peer %.2f\n" "$mr" "$(ratio "$size" 8 6 | range)" \
        "$(ratio "$size" 3 7 | median)"
}
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v != "nan" && v <= g) ? "met" : "not met" }'; }
echo
echo "FrameBench: $rounds rounds on processors $cpus ($threads llvmpipe threads), load $(cut -d' ' -f1-3 /proc/loadavg)"
if part frames; then
    report 1024x768 0.6
    report 1920x1080 0.5
    resident=$(col 1920x1080 5 | median)
    peak=$(col 1920x1080 4 | median)
    mib() { awk '{ printf "%.0f\n", $1 / 1024 }'; }
    printf "memory at 1920x1080: %.0f MiB resident in play (range %s), goal <= 200: %s; peak %.0f MiB (range %s; start-up and load), goal <= 400: %s\n" \
        "$(awk -v k="$resident" 'BEGIN { print k / 1024 }')" "$(col 1920x1080 5 | mib | range)" \
        "$(verdict "$resident" $((200 * 1024)))" \
        "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$(col 1920x1080 4 | mib | range)" \
        "$(verdict "$peak" $((400 * 1024)))"
fi
if part frames || part glow; then
    glowShare=$(col glow 2 | median)
    printf "glow at 1024x768: %.1f %% of the level's processor time a frame (range %s %%, %s pairs; %.1f ms with it, %.1f without), goal <= 8 %%: %s\n" \
        "$(awk -v g="$glowShare" 'BEGIN { print g * 100 }')" \
        "$(col glow 2 | awk '{ printf "%.1f\n", $1 * 100 }' | range)" "$(col glow 2 | wc -l)" \
        "$(col glow 3 | median)" "$(col glow 4 | median)" "$(verdict "$glowShare" 0.08)"
fi
if part window; then
    menuCpu=$(col window 2 | median)
    mapCpu=$(col window 3 | median)
    pauseCpu=$(col window 4 | median)
    printf "real window 1024x768: idle main menu %s %% (range %s), goal <= 60 %%: %s; map page %s %% (range %s), goal <= 60 %%: %s; pause page %s %% (range %s), goal <= 60 %%: %s (of one processor)\n" \
        "$menuCpu" "$(col window 2 | range)" "$(verdict "$menuCpu" 60)" \
        "$mapCpu" "$(col window 3 | range)" "$(verdict "$mapCpu" 60)" \
        "$pauseCpu" "$(col window 4 | range)" "$(verdict "$pauseCpu" 60)"
fi
if part memory; then
    printf "memory of an 800x600 headless level on a 1920x1200 desktop: peak %.0f MiB (range %s)\n" \
        "$(col small 2 | median | awk '{ print $1 / 1024 }')" "$(col small 2 | awk '{ printf "%.0f\n", $1 / 1024 }' | range)"
fi
echo "(each round's figures: $build/bench/FrameBench.rounds)"
