#!/usr/bin/env bash
# The whole game headless from launch: consent, wolf and level selection, a finished level, a
# failed one revived by a rewarded video, and back to the main menu; then the same run with
# the viewer closing the video early, and with no video to be had.
set -u
exe="$1"
fixtures="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/trace_checks.sh"

run() {  # run NAME [options...]
    local name="$1"
    shift
    "$exe" --headless --seconds 225 --trace --data-dir "$dir/$name" \
        --input-script "$fixtures/full_run.txt" "$@" >"$dir/$name.jsonl" 2>"$dir/$name.err" ||
        fail "$name: exit status $? ($(tail -3 "$dir/$name.err"))"
}

at_least_three() {  # at_least_three FILE CLICK-PATTERN SCENE-PATTERN
    local a b
    a=$(time_of "$2" "$1")
    b=$(tail -n +"$(grep -nF "$2" "$1" | head -1 | cut -d: -f1)" "$1" | grep -F "$3" | head -1 |
        sed -E 's/^\{"t":([0-9.e+-]+),.*/\1/')
    awk -v a="$a" -v b="$b" 'BEGIN { exit !(b - a >= 2.999) }' ||
        fail "loading from $2 took $a to $b, under 3 s"
}

run watched
t="$dir/watched.jsonl"
in_order "$t" \
    '"ev":"scene_loaded","index":0' \
    '"key":"Music","value":2' '"key":"Sound","value":2' '"key":"Vibration","value":2' \
    '"key":"Policy","value":1' '"id":"MainMenu:PrivacyAccepted:1"' \
    '"ev":"scene_loaded","index":1' \
    '"ev":"camera_glide","phase":"start","wolf":1' '"ev":"camera_glide","phase":"end","wolf":1' \
    '"key":"Player","value":2' '"ev":"camera_glide","phase":"start","wolf":2' \
    '"ev":"camera_glide","phase":"end","wolf":2' \
    '"id":"WolfSelection:SelectedWolf:2"' \
    '"ev":"scene_loaded","index":2' '"key":"Level","value":10' \
    '"ev":"scene_loaded","index":3' '"status":"start","part1":"GamePlay","part2":"Level","score":2' \
    '"id":"GamePlay:LevelStart:2"' \
    '"ev":"task_completed","level":2,"task":0' '"ev":"task_completed","level":2,"task":1' \
    '"status":"complete","part1":"GamePlay","part2":"Level","score":2' \
    '"id":"GamePlay:LevelComplete:2"' '"path":"/Canvas/LevelComplete"' \
    '"ev":"scene_loaded","index":3' '"id":"GamePlay:LevelStart:3"' \
    '"ev":"level_failed","level":3' '"id":"GamePlay:LevelFailed:3"' \
    '"ev":"panel_shown","path":"/Canvas/WatchAdRevive"' \
    '"format":"rewarded","unit":"sim-rewarded-test","result":"earned_reward"' \
    '"ev":"ad_callback","callback":"success"' \
    '"ev":"player_respawned"' \
    '"id":"GamePlay:RewardGiven_Revived:1"' '"action":"reward_received","type":"rewarded_video","sdk":"GamePlay","placement":"1"' \
    '"ev":"scene_loaded","index":0' '"ev":"quit"'
# Every loading screen takes 3 scaled seconds at least.
at_least_three "$t" '"target":"/Canvas/MainButtons/PlayButton"' '"index":1'
at_least_three "$t" '"path":"/Canvas/PlayButton"' '"index":2'
at_least_three "$t" '"path":"/Canvas/Levels/Level2"' '"index":3'
at_least_three "$t" '"path":"/Canvas/LevelComplete/NextButton"' '"index":3'
at_least_three "$t" '"path":"/Canvas/PausePanel/MenuButton"' '"index":0'
# The revive puts the wolf 30 units ahead of level 3's start (0, -60, facing +z) at the
# terrain's height there; the wolf stands tilted to the slope there, so its facing leans a
# little off the axis.
grep -F '"ev":"player_respawned"' "$t" | head -1 |
    sed -E 's/.*"x":([-0-9.e+]+),"y":[-0-9.e+]+,"z":([-0-9.e+]+).*/\1 \2/' |
    awk '{ exit !($1 > -0.5 && $1 < 0.5 && $2 > -30.5 && $2 < -29.5) }' ||
    fail "revive not 30 units ahead"
# Level 3 failed when its clock ran out: brought back, the wolf has the task's whole limit
# (45 s) again, counting down, rather than a clock stuck at 00:00.
in_order "$t" '"ev":"task_started","level":3' '"path":"/Canvas/HUD/Clock","text":"00:00"' \
    '"ev":"level_failed","level":3' \
    '"ev":"player_respawned"' '"path":"/Canvas/HUD/Clock","text":"00:45"' \
    '"path":"/Canvas/HUD/Clock","text":"00:44"'
# One menu music object at a time: registered in the menu, destroyed by the gameplay scene,
# registered anew by the next menu.
music=$(grep -F '"ev":"menu_music"' "$t" | sed -E 's/.*"event":"([a-z_]+)".*/\1/' | tr '\n' ' ')
[ "$music" = "registered destroyed registered " ] || fail "menu music objects: $music"
# Consent first: no ad request and no stored analytics before "Policy" is 1.
consent=$(grep -nF '"key":"Policy","value":1' "$t" | head -1 | cut -d: -f1)
first_ad=$(grep -nF '"ev":"ad_request"' "$t" | head -1 | cut -d: -f1)
[ "$first_ad" -gt "$consent" ] || fail "an ad was requested before consent"

run closed_early --ad-close-early
t="$dir/closed_early.jsonl"
in_order "$t" '"path":"/Canvas/WatchAdRevive"' '"format":"rewarded","unit":"sim-rewarded-test","result":"closed"'
grep -qF '"ev":"player_respawned"' "$t" && fail "closed early: the wolf was revived"
grep -qF 'RewardGiven_Revived' "$t" && fail "closed early: a reward was reported"
grep -qF 'RewardFailed_Revive' "$t" && fail "closed early: a failure was reported"
grep -qF '"ev":"ad_callback"' "$t" && fail "closed early: a callback ran"

run no_fill --ad-fill 0
t="$dir/no_fill.jsonl"
in_order "$t" '"path":"/Canvas/WatchAdRevive"' '"ev":"ad_callback","callback":"fail"' \
    '"id":"GamePlay:RewardFailed_Revive:1"' \
    '"action":"failed_show","type":"rewarded_video","sdk":"GamePlay","placement":"1"' \
    '"ev":"panel_shown","path":"/Canvas/NoInternet"'
grep -qF '"ev":"player_respawned"' "$t" && fail "no fill: the wolf was revived"
echo "front to back ok"
