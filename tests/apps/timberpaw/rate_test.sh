#!/usr/bin/env bash
# The rate button and the rate prompt on the desktop, headless from a fresh data folder through
# the real link opener path: the game's web page is handed to the opener program, and "Rate" is
# stored only when the opener reports success. With an opener that fails, the main menu's press
# stores nothing and the level-complete prompt comes back after every third completion; with one
# that succeeds, the prompt's press stores "Rate" = 1 and the prompt does not come back.
set -u
exe="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/trace_checks.sh"

page='"url":"https://timberpaw.example/"'

# script MENU-RATE: consent, optionally the main menu's rate button, then level 1 played again
# and again: the stick held forward, and every two seconds the rate prompt's button, the level
# complete panel's restart and the story's OK (each a no-op while its panel is not up).
script() {
    echo "0.5 click /Canvas/PrivacyPanel/AcceptButton"
    [ "$1" = yes ] && echo "1.0 click /Canvas/MainButtons/RateButton"
    echo "1.5 click /Canvas/MainButtons/PlayButton"
    echo "6.0 click /Canvas/PlayButton"
    echo "10.0 click /Canvas/Levels/Level1"
    echo "14.0 joystick 0 1 250"
    for t in $(seq 14 2 200); do
        echo "$t click /Canvas/RateUs/RateButton"
        echo "$t.5 click /Canvas/LevelComplete/RestartButton"
        echo "$t.9 click /Canvas/StoryPanel/OkButton"
    done
}

run() {  # run NAME OPENER MENU-RATE
    script "$3" >"$dir/$1.txt"
    "$exe" --headless --seconds 200 --trace --data-dir "$dir/$1" --url-opener "$2" \
        --input-script "$dir/$1.txt" >"$dir/$1.jsonl" 2>"$dir/$1.err" ||
        fail "$1: exit status $? ($(tail -3 "$dir/$1.err"))"
}
count() { grep -cF "$1" "$2"; }

# An opener that fails: nothing is stored, and the prompt returns.
run failing false yes
t="$dir/failing.jsonl"
# The opener runs on its own, so its answer comes some frames after the press: the order
# checked is that of the presses, and every press got its failure.
in_order "$t" \
    '"path":"/Canvas/MainButtons/RateButton"' '"id":"MainMenu:RateUs:1"' \
    '"ev":"scene_loaded","index":3' \
    '"ev":"panel_shown","path":"/Canvas/RateUs"' '"path":"/Canvas/RateUs/RateButton"' \
    '"ev":"panel_shown","path":"/Canvas/RateUs"' '"path":"/Canvas/RateUs/RateButton"'
[ "$(count "\"ev\":\"url_open_failed\",$page" "$t")" -eq 3 ] ||
    fail "failing opener: expected 3 failed opens of the game's page"
grep -qF '"key":"Rate"' "$t" && fail "failing opener: \"Rate\" was stored"
grep -qF '"ev":"url_opened"' "$t" && fail "failing opener: a link counted as opened"
[ "$(count '"ev":"level_complete"' "$t")" -ge 6 ] || fail "failing opener: fewer than 6 completions"
# The prompt comes with the third and the sixth completion.
[ "$(count '"ev":"panel_shown","path":"/Canvas/RateUs"' "$t")" -eq 2 ] ||
    fail "failing opener: the prompt did not come back exactly at completions 3 and 6"

# An opener that succeeds: the prompt's press stores "Rate" = 1, and the prompt stays away.
run succeeding true no
t="$dir/succeeding.jsonl"
in_order "$t" \
    '"ev":"panel_shown","path":"/Canvas/RateUs"' '"path":"/Canvas/RateUs/RateButton"' \
    '"ev":"store_write","key":"Rate","value":1'
[ "$(count "\"ev\":\"url_opened\",$page" "$t")" -eq 1 ] || fail "succeeding opener: the page did not open once"
[ "$(count '"ev":"level_complete"' "$t")" -ge 6 ] || fail "succeeding opener: fewer than 6 completions"
[ "$(count '"ev":"panel_shown","path":"/Canvas/RateUs"' "$t")" -eq 1 ] ||
    fail "succeeding opener: the prompt came back after \"Rate\" was stored"
echo "rate ok"
