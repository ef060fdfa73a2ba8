#!/bin/bash
# The listening mixdowns, made through the real sound manager by the mixdown tool:
#   listen.sh <mixdown> <build folder with Data/Audio> <sfxgen's listing> <out folder> [effects|menu|field]
# effects.wav  every effect at the volume and pitch the game plays it with, each starting 0.5 s
#              after the one before has ended (a loop twice in a row, so its seam is heard once);
#              each start is logged, and listed in effects-starts.txt
# menu.wav     30 s of the menu theme at the default music setting, with hovers and clicks
# field.wav    40 s of "field_day": the music alone, then the two ambient loops at 0.6, rain, thunder,
#              a burst of play sounds, and after the music fades out the ambient loops alone
set -euo pipefail
if [ $# -lt 4 ] || [ $# -gt 5 ]; then
    echo "usage: listen.sh <mixdown> <build folder> <listing> <out folder> [effects|menu|field]" >&2
    exit 2
fi
mixdown=$(realpath "$1")
build=$2
listing=$(realpath "$3")
out=$(realpath -m "$4")
only=${5:-all}
mkdir -p "$out"

# The game's defaults: effects at 1, music at 0.6 (the manager plays it at 0.75 of that).
defaults=(--sfx 1 --music-volume 0.6)

run() {  # name seconds arguments...
    local name=$1 seconds=$2
    shift 2
    echo "listen: $out/$name.wav, $seconds s"
    if ! (cd "$build" && "$mixdown" "$@" "${defaults[@]}" --seconds "$seconds" --out "$out/$name.wav") \
        >"$out/$name.log"; then
        echo "listen: the mixdown of $name.wav failed, see $out/$name.log" >&2
        exit 1
    fi
}

# name volume pitch pan, as the game plays each effect (a second line where it plays another way).
effects="menu_click 0.5 1 0
menu_mouseover 0.45 1 0
menu_mouseover_01 1 1 0
menu_buttonclick_02 0.7 1 0
menu_disabled 0.6 1 0
gui_click 0.8 1 0
gui_plant 1 1.5 0
gui_buy 1 2 0
gui_upgrade 1 1 0
gui_coin 1 1 0
gui_coinb 1 1 0
gui_usepowerup 1 1 0
gui_hiddencollected 1 1 0
event_neworder 1 1 0
event_warning 1 1 0
event_fail 1 1 0
event_completed 1 1 0
event_jar 1 1 0
event_bell 1 1 0
event_ordertime 1 1 0
event_goalreached 1 1 0
event_expertreached 1 1 0
event_winlevel 1 1 0
event_loselevel 1 1 0
event_instantbloom 1 1 0
event_hiddencollected 1 2 0
bee_regular_start 1 0.5 0
bee_regular_start 0.7 1.3 0
bug_pst 1 1 0
bug_kill 1 1 0
bug_eat_seed 1 1 0
bug_eatflower 1 1 0
item_can_water 1 1 0
item_faucet 0.7 1 0
item_faucetb 0.7 1.2 0
item_well 1 1 0
item_funnel4 1 1 0
item_trashcan 1 1.2 0
item_compost 1 0.8 0
item_hive 0.7 1.2 0
item_conveyor_start 1 1.3 -0.6
item_conveyor_stop 1 1.3 -0.6
item_flower_nectar 1 1 0
item_flower_weed 1 1 0
item_flower_wither 1 1.5 0
item_flower_fail 1 1 0
item_flower_needwater 0.5 0.5 0
item_flower_warning 0.3 2 0
item_flower_cactus 1 1 0
ambient_thunder_close 0.67 1.03 0
ambient_thunder_far 0.4 0.84 0
ambient_field 0.6 1 0
ambient_cicada 0.4 1 0
ambient_rain_short 1 1 0
item_conveyor_loop2 1 1 -0.6
attack_antiairhit 1 1 0"

if [ "$only" = all ] || [ "$only" = effects ]; then
    # Starts fall on the mixer's 1/60 s frames, so a loop's second play meets its first exactly.
    plan=$(echo "$effects" | awk -v listing="$listing" '
        BEGIN { while ((getline line < listing) > 0) { split(line, f, " "); len[f[1]] = f[2]; fam[f[1]] = f[3] } }
        {
            name = "sfx/" $1
            if (!(name in len)) { print "missing " name; exit 1 }
            plays = fam[name] == "loop" ? 2 : 1
            for (p = 0; p < plays; p++) {
                printf "%.4f %s %s %s %s\n", frame / 60, name, $2, $3, $4
                frame += int(len[name] / $3 * 60 + 0.999)
            }
            frame += 30
        }
        END { printf "end %.4f\n", frame / 60 + 1 }')
    if echo "$plan" | grep -q '^missing'; then
        echo "listen: $(echo "$plan" | grep '^missing') from $listing" >&2
        exit 1
    fi
    arguments=()
    : >"$out/effects-starts.txt"
    while read -r at name volume pitch pan; do
        [ "$at" = end ] && { total=$name; continue; }
        echo "$at s  $name  volume $volume pitch $pitch pan $pan" | tee -a "$out/effects-starts.txt" | sed 's/^/listen: /'
        arguments+=(--effect "$name" --volume "$volume" --pitch "$pitch" --pan "$pan" --at "$at")
    done <<<"$plan"
    run effects "$total" "${arguments[@]}"
fi

if [ "$only" = all ] || [ "$only" = menu ]; then
    arguments=(--music music/menu_theme)
    for at in 3.0 3.6 4.1 6.5 9.0 9.4 12.2 15.0 15.5 18.3 21.0 24.4 24.9 27.0; do
        arguments+=(--effect sfx/menu_mouseover --volume 0.45 --at "$at")
    done
    for at in 4.5 9.8 15.9 21.4 25.3; do
        arguments+=(--effect sfx/menu_click --volume 0.5 --at "$at")
    done
    arguments+=(--effect sfx/menu_disabled --volume 0.6 --at 18.8)
    arguments+=(--effect sfx/attack_antiairhit --volume 1 --at 22.5)
    run menu 30 "${arguments[@]}"
fi

if [ "$only" = all ] || [ "$only" = field ]; then
    # 0-10 s the music alone; 10 s the ambient loops; 14 s rain, then thunder; 25-32 s play sounds;
    # 33 s the music fades out over 1 s ("none" plays nothing); 35-40 s the ambient loops alone.
    run field 40 --music music/field_day \
        --effect sfx/ambient_field --volume 0.6 --loop --at 10 \
        --effect sfx/ambient_cicada --volume 0.6 --loop --at 10 \
        --effect sfx/ambient_rain_short --volume 0.8 --at 14 \
        --effect sfx/ambient_thunder_close --volume 0.67 --pitch 1.03 --at 16 \
        --effect sfx/ambient_thunder_far --volume 0.4 --pitch 0.84 --at 19.5 \
        --effect sfx/gui_plant --volume 1 --pitch 1.5 --at 25 \
        --effect sfx/bee_regular_start --volume 0.7 --pitch 1.3 --at 25.4 \
        --effect sfx/item_can_water --volume 1 --at 26 \
        --effect sfx/item_flower_nectar --volume 1 --at 27.6 \
        --effect sfx/item_funnel4 --volume 1 --at 28.1 \
        --effect sfx/event_jar --volume 1 --at 28.7 \
        --effect sfx/event_completed --volume 1 --at 29.3 \
        --effect sfx/gui_coin --volume 1 --at 30.2 \
        --effect sfx/gui_coinb --volume 1 --at 30.5 \
        --effect sfx/gui_coin --volume 1 --at 30.8 \
        --effect sfx/bug_pst --volume 1 --at 31.3 \
        --effect sfx/bug_kill --volume 1 --at 31.8 \
        --switch music/none --at 33 --mode 1 --fade 1
fi
