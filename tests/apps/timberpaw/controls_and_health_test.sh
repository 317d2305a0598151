#!/usr/bin/env bash
# The shipped gameplay scene played through the input path: hidden controls are switched-off
# controls (the story panel, the countdown, the pause after a task and its cut scene, the
# seconds before the failed panel), the HUD's health bar follows every bite, no animal
# strikes a dead wolf, and the healing herbs of level 8 heal.
set -u
exe="$1"
fixtures="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/trace_checks.sh"

run() {  # run NAME LEVEL WOLF: the fixture NAME.txt played headless, its trace in $dir/NAME.jsonl
    "$exe" --headless --level "$2" --wolf "$3" --seconds 50 --trace --data-dir "$dir/data-$1" \
        --input-script "$fixtures/$1.txt" >"$dir/$1.jsonl" 2>"$dir/$1.err" ||
        fail "$1: exit $? ($(tail -3 "$dir/$1.err"))"
}

# frame_of PATTERN FILE: the frame of the first line holding PATTERN.
frame_of() { grep -F "$1" "$2" | head -1 | sed -E 's/.*"frame":([0-9]+).*/\1/'; }

# none_between FILE FROM TO PATTERN WHAT: no line holding PATTERN in frames FROM..TO.
none_between() {
    local hit
    hit=$(grep -F "$4" "$1" | awk -v a="$2" -v b="$3" '{
        match($0, /"frame":[0-9]+/); f = substr($0, RSTART + 8, RLENGTH - 8) + 0
        if (f >= a && f <= b) { print; exit } }')
    [ -z "$hit" ] || fail "$(basename "$1"): $5: $hit"
}

# Story and countdown: the stick is pushed and Attack and a super attack pressed while the
# story is up and during "3", "2", "1", "Go"; the wolf walks and strikes only once the
# controls are back, half a second after "Go".
run level1_held_through_story 1 0
t="$dir/level1_held_through_story.jsonl"
# The den lies 72 m ahead, 9 s at a run: reached no sooner after the controls came back.
go_t=$(time_of '"text":"Go"' "$t")
den_t=$(time_of '"ev":"task_completed","level":1,"task":0' "$t")
awk -v a="$go_t" -v b="$den_t" 'BEGIN { exit !(b != "" && b - (a + 0.5) > 8.5) }' ||
    fail "the den was reached at ${den_t:-never}, too soon after the controls came back at $go_t + 0.5"
in_order "$t" '"ev":"panel_shown","path":"/Canvas/StoryPanel"' \
    '"ev":"task_started","level":1,"task":0' \
    '"path":"/Canvas/HUD/CountdownText","text":"Go"' \
    '"ev":"player_moving","moving":true' \
    '"ev":"player_attack"' \
    '"ev":"task_completed","level":1,"task":0'
go=$(frame_of '"text":"Go"' "$t")
none_between "$t" 0 $((go + 29)) '"moving":true' "moved before the controls were back"
none_between "$t" 0 $((go + 29)) '"ev":"player_attack"' "struck before the controls were back"
none_between "$t" 0 $((go + 29)) '"ev":"super_attack_fired"' "super attack before the controls"
[ "$(frame_of '"moving":true' "$t")" -eq $((go + 30)) ] ||
    fail "the wolf did not set off when the controls came back"

# The pause after a task, its cut scene and the next story: the stick stays pushed, the wolf
# stands from the goal until the next story is confirmed.
run level2_held_through_cut 2 0
t="$dir/level2_held_through_cut.jsonl"
in_order "$t" '"ev":"task_completed","level":2,"task":0' \
    '"ev":"panel_shown","path":"/Canvas/StoryPanel"' \
    '"ev":"task_started","level":2,"task":1' \
    '"ev":"player_moving","moving":true'
done_f=$(frame_of '"ev":"task_completed","level":2,"task":0' "$t")
next_f=$(frame_of '"ev":"task_started","level":2,"task":1' "$t")
in_order "$t" '"ev":"task_completed","level":2,"task":0' '"moving":false'
[ "$(frame_of '"moving":false' "$t")" -eq "$done_f" ] || fail "the wolf walked on past its goal"
none_between "$t" "$done_f" $((next_f - 1)) '"moving":true' "moved between the tasks"

# The seconds before the failed panel: pushed into deep water and striking, the wolf stops
# where it fell in and strikes no more.
run level2_drown_held 2 0
t="$dir/level2_drown_held.jsonl"
in_order "$t" '"ev":"level_failed","level":2' '"moving":false' \
    '"ev":"panel_shown","path":"/Canvas/LevelFailed"'
failed_f=$(frame_of '"ev":"level_failed"' "$t")
none_between "$t" "$failed_f" 999999 '"moving":true' "moved after the level failed"
none_between "$t" $((failed_f + 1)) 999999 '"ev":"player_attack"' "struck after the level failed"

# The bar after each bite, the fall, and no strike on a dead wolf: the white wolf (90 health) stands in
# front of the bear of level 8 until it dies, then the failed panel is watched for 15 s.
run level8_bitten 8 2
t="$dir/level8_bitten.jsonl"
in_order "$t" '"ev":"player_attacked"' '"ev":"player_died"' \
    '"ev":"panel_shown","path":"/Canvas/LevelFailed"'
bites=$(grep -cF '"ev":"player_attacked"' "$t")
[ "$bites" -ge 4 ] || fail "only $bites bites"
# Every bite shows on the bar by the next frame: value = health / 90.
grep -E '"ev":"(player_attacked|slider_value)"' "$t" | awk '
    /player_attacked/ { match($0, /"health":[0-9.]+/); want = substr($0, RSTART + 9) / 90
                        match($0, /"frame":[0-9]+/); at = substr($0, RSTART + 8, RLENGTH - 8)
                        pending = 1; next }
    /HealthBar/ && pending { match($0, /"value":[0-9.e-]+/); v = substr($0, RSTART + 8) + 0
                        match($0, /"frame":[0-9]+/); f = substr($0, RSTART + 8, RLENGTH - 8)
                        if (f - at > 1 || v - want > 1e-3 || want - v > 1e-3) {
                            print "bar " v " at frame " f " after a bite to " want * 90; bad = 1 }
                        pending = 0 }
    END { if (pending) { print "the last bite never showed"; bad = 1 } exit bad }' ||
    fail "the health bar does not follow the bites"
died_f=$(frame_of '"ev":"player_died"' "$t")
# The wolf falls in the frame it dies and lies there while the failed panel is watched.
[ "$(frame_of '"path":"/Wolves/Wolf2","state":"Death"' "$t")" = "$died_f" ] ||
    fail "the wolf did not fall when it died"
none_between "$t" $((died_f + 1)) 999999 '"path":"/Wolves/Wolf2","state"' "the dead wolf got up"
none_between "$t" $((died_f + 1)) 999999 '"clip":"Attack"' "an animal struck the dead wolf"
none_between "$t" $((died_f + 1)) 999999 '"ev":"player_attacked"' "the dead wolf was bitten"
# The herbs by the cave of level 8: bitten twice by the bear, the white wolf runs on over them
# and is healed to full health; the bar shows it.
run level8_herbs 8 2
t="$dir/level8_herbs.jsonl"
in_order "$t" '"ev":"player_attacked","attacker":"HuntingBear0","damage":18,"health":54' \
    '"ev":"player_healed","health":90' \
    '"ev":"slider_value","path":"/Canvas/HUD/HealthBar","value":1' \
    '"ev":"task_completed","level":8,"task":0'
echo "controls and health ok"
