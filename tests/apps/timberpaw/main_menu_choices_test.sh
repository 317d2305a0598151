#!/usr/bin/env bash
# The main menu's choices, played on the shipped scenes headless:
#   - "Not now" on the privacy notice: a level is played with nothing of analytics stored and
#     no ad requested, "Policy" is never written, and the next start shows the notice again;
#   - consent given, then withdrawn in the settings panel: ads were requested before, and after
#     the withdrawal no ad is requested and no analytics event stored, through a level;
#   - Continue: hidden on a fresh start; after level 1 is completed it starts level 2;
#   - Quit ends the game through the normal quit path.
#   main_menu_choices_test.sh TIMBERPAW
set -u
exe="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/trace_checks.sh"

# run NAME DATA SECONDS SCRIPT-LINES...: one headless run, its trace in $dir/NAME.jsonl.
run() {
    local name="$1" data="$2" seconds="$3"
    shift 3
    printf '%s\n' "$@" >"$dir/$name.txt"
    "$exe" --headless --seconds "$seconds" --trace --data-dir "$dir/$data" \
        --input-script "$dir/$name.txt" >"$dir/$name.jsonl" 2>"$dir/$name.err" ||
        fail "$name: exit status $? ($(tail -n 3 "$dir/$name.err"))"
}
# Through the wolf and level selections into level 1 and its first task, from second START.
to_level_1() {
    local s="$1"
    printf '%s\n' "$s click /Canvas/MainButtons/PlayButton" \
        "$((s + 4)) click /Canvas/PlayButton" \
        "$((s + 8)) click /Canvas/Levels/Level1" \
        "$((s + 13)) click /Canvas/StoryPanel/OkButton" \
        "$((s + 13)).5 joystick 0 1 3"
}
stored_events() { "$exe" --analytics-dump --data-dir "$dir/$1" | wc -l; }

# --- Not now -------------------------------------------------------------------------------
mapfile -t lines < <(to_level_1 1)
run notnow notnow 20 "0.5 click /Canvas/PrivacyPanel/NotNowButton" "${lines[@]}"
in_order "$dir/notnow.jsonl" '"ev":"panel_shown","path":"/Canvas/PrivacyPanel"' \
    '"ev":"panel_hidden","path":"/Canvas/PrivacyPanel"' \
    '"target":"/Canvas/PrivacyPanel/NotNowButton","handled":true' \
    '"ev":"task_started","level":1,"task":0' '"action":"joystick"'
grep -qF '"ev":"ad_request"' "$dir/notnow.jsonl" && fail "not now: an ad was requested"
grep -qF '"stored":true' "$dir/notnow.jsonl" && fail "not now: analytics were stored"
grep -qF '"key":"Policy"' "$dir/notnow.jsonl" && fail "not now: the consent was written"
[ "$(stored_events notnow)" -eq 0 ] || fail "not now: the analytics queue holds events"
run notnow_again notnow 2 "# nothing"
grep -qF '"ev":"panel_shown","path":"/Canvas/PrivacyPanel"' "$dir/notnow_again.jsonl" ||
    fail "not now: the next start did not ask again"

# --- accepted, then withdrawn in the settings panel ------------------------------------------
mapfile -t lines < <(to_level_1 4)
run withdraw withdraw 22 "0.5 click /Canvas/PrivacyPanel/AcceptButton" \
    "2 click /Canvas/MainButtons/SettingsButton" "2.5 click /Canvas/SettingsPanel/Consent/On" \
    "3 click /Canvas/SettingsPanel/CloseButton" "${lines[@]}"
in_order "$dir/withdraw.jsonl" '"ev":"store_write","key":"Policy","value":1' \
    '"ev":"store_write","key":"Policy","value":0' '"ev":"store_saved"' \
    '"ev":"analytics","kind":"stop"' \
    '"target":"/Canvas/SettingsPanel/Consent/On","handled":true'
withdrawn=$(grep -nF '"ev":"analytics","kind":"stop"' "$dir/withdraw.jsonl" | cut -d: -f1)
head -n "$withdrawn" "$dir/withdraw.jsonl" | grep -qF '"ev":"ad_request"' ||
    fail "withdraw: no ad was requested while consent was given"
stored_before=$(head -n "$withdrawn" "$dir/withdraw.jsonl" | grep -cF '"stored":true')
[ "$stored_before" -gt 0 ] || fail "withdraw: nothing was stored while consent was given"
after="$dir/withdraw_after.jsonl"
tail -n +"$((withdrawn + 1))" "$dir/withdraw.jsonl" >"$after"
grep -qF '"ev":"task_started","level":1,"task":0' "$after" ||
    fail "withdraw: level 1 was not played after the withdrawal"
grep -F '"ev":"ad_request"' "$after" | head -n 1 | grep . &&
    fail "withdraw: an ad was requested after the withdrawal"
grep -F '"stored":true' "$after" | head -n 1 | grep . &&
    fail "withdraw: analytics were stored after the withdrawal"
grep -qF '"id":"GamePlay:LevelStart:1","stored":false' "$after" ||
    fail "withdraw: the level start was not reported as dropped"
[ "$(stored_events withdraw)" -eq "$stored_before" ] ||
    fail "withdraw: the queue holds other than the $stored_before events from before"

# --- Continue ------------------------------------------------------------------------------
run fresh continue 2 "0.5 click /Canvas/PrivacyPanel/NotNowButton" \
    "1 click /Canvas/MainButtons/ContinueButton"
grep -qF '"target":"/Canvas/MainButtons/ContinueButton","handled":false' "$dir/fresh.jsonl" ||
    fail "continue: the button could be pressed without progress"
"$exe" --headless --autoplay --level 1 --seed 1 --data-dir "$dir/continue" \
    >"$dir/level1.out" 2>"$dir/level1.err" || fail "continue: the bot's level 1 ended with $?"
grep -qF "level 1: complete" "$dir/level1.out" || fail "continue: level 1 was not completed"
run continue continue 6 "0.5 click /Canvas/PrivacyPanel/NotNowButton" \
    "1 click /Canvas/MainButtons/ContinueButton"
in_order "$dir/continue.jsonl" '"ev":"panel_shown","path":"/Canvas/ContinueLoadScreen"' \
    '"target":"/Canvas/MainButtons/ContinueButton","handled":true' \
    '"ev":"scene_loaded","index":3' '"id":"GamePlay:LevelStart:2"'

# --- Quit ----------------------------------------------------------------------------------
run quit quit 10 "0.5 click /Canvas/PrivacyPanel/NotNowButton" \
    "1 click /Canvas/MainButtons/QuitButton"
in_order "$dir/quit.jsonl" '"target":"/Canvas/MainButtons/QuitButton","handled":true' \
    '"id":"MainMenu:QuitGame:1"' '"ev":"quit"'
[ "$(tail -n 1 "$dir/quit.jsonl" | grep -c '"ev":"quit"')" -eq 1 ] ||
    fail "quit: the game went on after the quit"
echo "main menu choices ok"
