#!/usr/bin/env bash
# Real levels of the shipped gameplay scene, played headless through the input path (or by the
# autoplay), checked in the trace for what a player meets:
#   tutorial      level 1: after the tutorial its Pause and Story buttons still pause and show
#                 the story, its Super button strikes, and reading the story again goes on
#                 with the clock where it stood (the limit is loaded once).
#   restart       level 2: failed, a revive with no video (whose OK starts the clock again),
#                 then Restart: the new attempt's clock stands on its story panel.
#   coins_offer   level 2: the coins offer opened and declined mid-task: the clock stands while
#                 it is open and runs on after it closes.
#   pursuer_kill  level 10: a pursuer of the whole level killed during a reach task finishes
#                 nothing; the task's clock runs out.
#   guard_kill    level 9: the rival wolf that guards the second deer killed during that hunt
#                 finishes nothing; the hunt's clock runs out.
#   gaits         level 1: the wolf walks on a small push of the stick, runs on a full one and
#                 stands when let go; a strike plays its attack in the frame of the press, the
#                 frame its attack volume opens, and the stand follows when the clip is over.
#   markers       level 4 by the autoplay: each hunted animal's marker shows while its task
#                 runs, reads the distance from the wolf, and goes at the kill.
#   level_play_test.sh CASE TIMBERPAW FIXTURES
set -u
case="$1"
exe="$2"
fixtures="$3"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/trace_checks.sh"
t="$dir/t.jsonl"

play() {  # play LEVEL SECONDS SCRIPT [options...]
    local level="$1" seconds="$2" script="$3"
    shift 3
    "$exe" --headless --level "$level" --wolf 0 --seconds "$seconds" --trace \
        --data-dir "$dir/data" --input-script "$fixtures/$script" "$@" >"$t" 2>"$dir/err" ||
        fail "$case: exit $? ($(tail -3 "$dir/err"))"
}
count() { grep -cF "$1" "$t"; }
# The lines after the first one holding PATTERN.
after() { tail -n +"$(($(grep -nF "$1" "$t" | head -1 | cut -d: -f1) + 1))" "$t"; }
# The HUD clock's texts, in order, as seconds.
clock_seconds() {
    grep -F '"path":"/Canvas/HUD/Clock"' "${1:-$t}" |
        sed -E 's/.*"text":"([0-9]+):([0-9]+)".*/\1 \2/' | awk '{ print $1 * 60 + $2 }'
}

case "$case" in
    tutorial)
        play 1 25 level1_tutorial.txt
        p=/ControlsCanvas/TutorialControls
        in_order "$t" '"ev":"task_started","level":1,"task":0' \
            "\"ev\":\"button_clicked\",\"path\":\"$p/Sprint\"" \
            "\"ev\":\"button_clicked\",\"path\":\"$p/Attack\"" \
            "\"ev\":\"button_clicked\",\"path\":\"$p/Pause\"" \
            '"ev":"panel_shown","path":"/Canvas/PausePanel"' \
            '"ev":"panel_hidden","path":"/Canvas/PausePanel"' \
            "\"ev\":\"button_clicked\",\"path\":\"$p/Story\"" \
            '"ev":"panel_shown","path":"/Canvas/StoryPanel"' \
            '"ev":"panel_hidden","path":"/Canvas/StoryPanel"' \
            "\"ev\":\"button_clicked\",\"path\":\"$p/Pause\"" \
            '"ev":"time_scale","scale":0' \
            '"ev":"panel_shown","path":"/Canvas/PausePanel"' \
            '"ev":"panel_hidden","path":"/Canvas/PausePanel"' \
            "\"ev\":\"button_clicked\",\"path\":\"$p/Story\"" \
            '"ev":"panel_shown","path":"/Canvas/StoryPanel"' \
            '"ev":"panel_hidden","path":"/Canvas/StoryPanel"' \
            '"ev":"super_attack_fired","key":"Super1"'
        [ "$(count '"ev":"panel_shown","path":"/Canvas/PausePanel"')" -eq 2 ] ||
            fail "tutorial: Pause did not open the pause panel twice"
        [ "$(count '"ev":"panel_shown","path":"/Canvas/StoryPanel"')" -eq 3 ] ||
            fail "tutorial: the story was not shown at the start and twice more"
        grep -qF 'nothing clickable' "$t" && fail "tutorial: $(grep -F 'nothing clickable' "$t" | head -1)"
        [ "$(count '"ev":"task_started"')" -eq 1 ] || fail "tutorial: the task started again"
        # The limit (90 s) loads once: the clock only ever goes down.
        [ "$(count '"path":"/Canvas/HUD/Clock","text":"01:30"')" -eq 1 ] ||
            fail "tutorial: the clock was filled up again: $(clock_seconds | tr '\n' ' ')"
        clock_seconds | awk 'NR > 1 && $1 > last { bad = 1 } { last = $1 } END { exit bad }' ||
            fail "tutorial: the clock went up: $(clock_seconds | tr '\n' ' ')"
        ;;
    restart)
        play 2 86 level2_restart.txt
        in_order "$t" '"ev":"level_failed","level":2' \
            '"ev":"panel_shown","path":"/Canvas/NoInternet"' \
            '"ev":"button_clicked","path":"/Canvas/NoInternet/OkButton"' \
            '"ev":"button_clicked","path":"/Canvas/LevelFailed/RestartButton"' \
            '"ev":"scene_loaded","index":3' \
            '"ev":"panel_shown","path":"/Canvas/StoryPanel"'
        reload=$(grep -nF '"ev":"scene_loaded","index":3' "$t" | sed -n 2p | cut -d: -f1)
        second="$dir/second.jsonl"
        tail -n +"$reload" "$t" >"$second"
        grep -qF '"ev":"level_failed"' "$second" &&
            fail "restart: the new attempt failed on its story panel at $(time_of '"ev":"level_failed"' "$second")"
        [ -z "$(clock_seconds "$second")" ] ||
            fail "restart: the clock ran on the story panel: $(clock_seconds "$second" | tr '\n' ' ')"
        [ "$(tail -1 "$second" | sed -E 's/^\{"t":([0-9.]+),.*/\1/' | cut -d. -f1)" -ge 84 ] ||
            fail "restart: the run ended early"
        ;;
    coins_offer)
        play 2 16 level2_coins_offer.txt
        in_order "$t" '"ev":"task_started","level":2,"task":0' \
            '"ev":"panel_shown","path":"/Canvas/WatchAdForCoins"' \
            '"ev":"panel_hidden","path":"/Canvas/WatchAdForCoins"'
        # 50 s from 0.5 s: 00:42 shows at 7.5 s, then nothing while the offer is open (8 to
        # 10 s), then the count goes on: 00:41 at 10.5 s, down to 00:36 at 15.5 s.
        texts=$(grep -F '"path":"/Canvas/HUD/Clock"' "$t" | sed -E 's/.*"text":"([^"]+)".*/\1/' |
            tr '\n' ' ')
        case "$texts" in
            *"00:43 00:42 00:41 00:40 00:39 00:38 00:37 00:36 ") ;;
            *) fail "coins_offer: the clock read $texts" ;;
        esac
        opened=$(time_of '"ev":"panel_shown","path":"/Canvas/WatchAdForCoins"' "$t")
        closed=$(time_of '"ev":"panel_hidden","path":"/Canvas/WatchAdForCoins"' "$t")
        grep -F '"path":"/Canvas/HUD/Clock"' "$t" | sed -E 's/^\{"t":([0-9.]+),.*/\1/' |
            awk -v a="$opened" -v b="$closed" '$1 > a + 0.01 && $1 < b { bad = 1 } END { exit bad }' ||
            fail "coins_offer: the clock ran while the offer was open"
        ;;
    pursuer_kill)
        play 10 40 level10_pursuer_kill.txt
        in_order "$t" '"ev":"task_started","level":10,"task":0' \
            '"ev":"animal_died","name":"HuntingWolf0","cause":"attack"' \
            '"path":"/Canvas/HUD/Clock","text":"00:00"' '"ev":"level_failed","level":10'
        grep -qF '"ev":"task_completed"' "$t" &&
            fail "pursuer_kill: a task was completed: $(grep -F '"ev":"task_completed"' "$t")"
        ;;
    guard_kill)
        play 9 61 level9_guard_kill.txt --seed 1
        in_order "$t" '"ev":"task_completed","level":9,"task":0' \
            '"ev":"task_started","level":9,"task":1' \
            '"ev":"animal_died","name":"Guard0","cause":"attack"' \
            '"path":"/Canvas/HUD/Clock","text":"00:00"' '"ev":"level_failed","level":9'
        grep -qF '"ev":"task_completed","level":9,"task":1' "$t" &&
            fail "guard_kill: the hunt was completed by the guard's death"
        grep -qF '"ev":"animal_died","name":"SecondDeer"' "$t" &&
            fail "guard_kill: the run no longer keeps away from the second deer"
        ;;
    gaits)
        play 1 13 level1_gaits.txt
        w='"path":"/Wolves/Wolf0","state":'
        in_order "$t" "$w\"Rest\"" "$w\"Idle\"" \
            '"action":"joystick","x":0,"y":0.3' "$w\"Walk\"" "$w\"Idle\"" \
            '"action":"joystick","x":0,"y":1' "$w\"Run\"" "$w\"Walk\"" "$w\"Idle\"" \
            '"action":"button","target":"Attack"' "$w\"Attack\"" "$w\"Idle\""
        # A small push walks all the way: it never breaks into a run.
        sed -n '/"y":0.3/,/"y":1}/p' "$t" | grep -qF "$w\"Run\"" && fail "gaits: a walk ran"
        press=$(time_of '"action":"button","target":"Attack"' "$t")
        [ "$(time_of '"ev":"player_attack","path":"/Wolves/Wolf0/L Hand"' "$t")" = "$press" ] ||
            fail "gaits: the attack volume did not open in the frame of the press"
        [ "$(time_of "$w\"Attack\"" "$t")" = "$press" ] ||
            fail "gaits: the attack clip did not start with the strike"
        # The stand comes back when the 0.6 s clip is over.
        back=$(after "$w\"Attack\"" | grep -F "$w\"Idle\"" | head -1 |
            sed -E 's/^\{"t":([0-9.e+-]+),.*/\1/')
        awk -v a="$press" -v b="$back" 'BEGIN { d = b - a; exit !(d > 0.58 && d < 0.63) }' ||
            fail "gaits: the attack lasted from $press to $back"
        ;;
    markers)
        "$exe" --headless --autoplay --level 4 --wolf 0 --seed 1 --trace --data-dir "$dir/data" \
            >"$t" 2>"$dir/err" || fail "markers: exit $? ($(tail -3 "$dir/err"))"
        in_order "$t" \
            '"ev":"marker_shown","path":"/MarkersCanvas/L4T1"' \
            '"ev":"task_started","level":4,"task":0' \
            '"ev":"marker_hidden","path":"/MarkersCanvas/L4T1"' \
            '"ev":"animal_died","name":"Boar"' \
            '"ev":"marker_shown","path":"/MarkersCanvas/L4T2"' \
            '"ev":"task_started","level":4,"task":1' \
            '"ev":"marker_hidden","path":"/MarkersCanvas/L4T2"' \
            '"ev":"animal_died","name":"AngryBoar"' '"ev":"level_complete","level":4'
        [ "$(count '"ev":"marker_shown"')" -eq 2 ] && [ "$(count '"ev":"marker_hidden"')" -eq 2 ] ||
            fail "markers: $(grep -F '"ev":"marker_' "$t" | tr '\n' ' ')"
        for m in "L4T1 Boar" "L4T2 AngryBoar"; do
            set -- $m
            # The icon goes in the frame of the kill, with the wolf at the animal's side: its
            # distance read from the wolf (not from the camera behind it) was 2 m or less.
            [ "$(time_of "\"ev\":\"marker_hidden\",\"path\":\"/MarkersCanvas/$1\"" "$t")" = \
                "$(time_of "\"ev\":\"animal_died\",\"name\":\"$2\"" "$t")" ] ||
                fail "markers: $1 did not go with $2's death"
            last=$(grep -F "\"path\":\"/MarkersCanvas/$1/Distance\"" "$t" | tail -1 |
                sed -E 's/.*"text":"([0-9]+)m".*/\1/')
            [ -n "$last" ] && [ "$last" -le 2 ] || fail "markers: $1 last read ${last:-nothing} m"
            # Nothing more is written to a marker once its animal is dead.
            after "\"ev\":\"animal_died\",\"name\":\"$2\"" | grep -qF "/MarkersCanvas/$1/Distance" &&
                fail "markers: $1 still counted after the kill"
        done
        ;;
    *)
        fail "unknown case $case"
        ;;
esac
echo "ok: $case"
