#!/usr/bin/env bash
# The components the shipped scenes place, seen working in headless runs through the input
# path: the wolf selection's coins offer (the wallet, "100 $", its analytics id) and the same
# offer in a level, which then reports the gameplay screen; the level selection's "How to
# play" panel; the wolf resting until its task starts; the HUD's Reset button; a ravine's
# floor plane; a pursuer's jaws opened by its strike.
set -u
exe="$1"
fixtures="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/trace_checks.sh"

run() {  # run NAME SECONDS [options...]
    local name="$1" seconds="$2"
    shift 2
    "$exe" --headless --seconds "$seconds" --trace --data-dir "$dir/$name" "$@" \
        >"$dir/$name.jsonl" 2>"$dir/$name.err" ||
        fail "$name: exit status $? ($(tail -3 "$dir/$name.err"))"
}

run coins 41 --input-script "$fixtures/wolf_selection_coins.txt"
t="$dir/coins.jsonl"
in_order "$t" \
    '"ev":"scene_loaded","index":1' \
    '"ev":"panel_shown","path":"/Canvas/WatchAdForCoins"' \
    '"format":"rewarded","unit":"sim-rewarded-test","result":"earned_reward"' \
    '"id":"WolfSelection:RewardGiven_Coins:1"' \
    '"action":"reward_received","type":"rewarded_video","sdk":"WolfSelection","placement":"1"' \
    '"path":"/Canvas/Coins/Balance","text":"100 $"' \
    '"ev":"coins_added","coins":100,"balance":100' \
    '"ev":"panel_hidden","path":"/Canvas/WatchAdForCoins"' \
    '"ev":"scene_loaded","index":2' \
    '"ev":"panel_shown","path":"/Canvas/ControlsPanel"' \
    '"ev":"panel_hidden","path":"/Canvas/ControlsPanel"' \
    '"ev":"scene_loaded","index":3' \
    '"ev":"panel_shown","path":"/Canvas/WatchAdForCoins"' \
    '"id":"GamePlay:RewardGiven_CoinsGiven:1"' \
    '"ev":"coins_added","coins":100,"balance":200'
[ "$(grep -c 'RewardGiven_Coins:1' "$t")" -eq 1 ] ||
    fail "the level's coins were reported as the wolf selection's"

run reset 13 --level 2 --wolf 1 --input-script "$fixtures/level2_reset.txt"
t="$dir/reset.jsonl"
# The wolf lies at rest through the story and gets up when its task starts.
in_order "$t" '"path":"/Wolves/Wolf1","state":"Rest"' '"ev":"task_started","level":2,"task":0'
[ "$(time_of '"path":"/Wolves/Wolf1","state":"Idle"' "$t")" = \
    "$(time_of '"ev":"task_started"' "$t")" ] || fail "the wolf did not get up as its task started"
# Reset clicks when more than 3 scaled seconds have passed since the last accepted press.
clicks=$(grep -F '"source":"/Sounds/Click"' "$t" | sed -E 's/^\{"t":([0-9.]+),.*/\1/' |
    tr '\n' ' ')
[ "$clicks" = "1 7 10.5 " ] || fail "clicks at $clicks (story OK at 1, Reset at 7 and 10.5)"
[ "$(grep -c '"path":"/ControlsCanvas/Controls/Reset"' "$t")" -eq 3 ] || fail "Reset presses"

# Level 5 has no water: its only fail volumes are the floor planes of the ravine.
run ravine 25 --level 5 --input-script "$fixtures/level5_ravine.txt"
t="$dir/ravine.jsonl"
in_order "$t" '"ev":"task_started","level":5,"task":0' '"ev":"level_failed","level":5'
grep -qF '"ev":"task_completed"' "$t" && fail "ravine: a task was completed"

# The boar that guards level 4's second hunt bites: its jaws' collider is off in the scene and
# only its strike clip switches it on.
run bite 70 --level 4 --autoplay
grep -qF '"ev":"player_attacked","attacker":"AngryBoar"' "$dir/bite.jsonl" ||
    fail "no pursuer bit the wolf"
echo "placed components ok"
