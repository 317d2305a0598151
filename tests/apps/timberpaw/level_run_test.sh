#!/usr/bin/env bash
# Plays real levels headless through the input path and checks the order and timing of the
# trace: story, task, countdown, goal, the pause after the task, the result panel; and a fail
# volume with its failed panel 3 scaled seconds later.
set -u
exe="$1"
fixtures="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/trace_checks.sh"

"$exe" --headless --level 1 --wolf 0 --seconds 40 --trace --data-dir "$dir/data1" \
    --input-script "$fixtures/level1_goal.txt" >"$dir/l1.jsonl" 2>"$dir/l1.err" ||
    fail "level 1 run: exit $? ($(tail -3 "$dir/l1.err"))"
in_order "$dir/l1.jsonl" \
    '"ev":"scene_loaded","index":3' \
    '"kind":"progression","status":"start","part1":"GamePlay","part2":"Level","score":1' \
    '"id":"GamePlay:LevelStart:1"' \
    '"ev":"panel_shown","path":"/Canvas/StoryPanel"' \
    '"ev":"panel_hidden","path":"/Canvas/StoryPanel"' \
    '"ev":"task_started","level":1,"task":0' \
    '"path":"/Canvas/HUD/CountdownText","text":"3"' \
    '"path":"/Canvas/HUD/CountdownText","text":"2"' \
    '"path":"/Canvas/HUD/CountdownText","text":"1"' \
    '"path":"/Canvas/HUD/CountdownText","text":"Go"' \
    '"ev":"task_completed","level":1,"task":0' \
    '"ev":"level_complete","level":1' \
    '"kind":"progression","status":"complete","part1":"GamePlay","part2":"Level","score":1' \
    '"id":"GamePlay:LevelComplete:1"' \
    '"ev":"panel_shown","path":"/Canvas/LevelComplete"'
done_t=$(time_of '"ev":"task_completed"' "$dir/l1.jsonl")
complete_t=$(time_of '"ev":"level_complete"' "$dir/l1.jsonl")
awk -v a="$done_t" -v b="$complete_t" 'BEGIN { d = b - a; exit !(d > 5.99 && d < 6.05) }' ||
    fail "level complete $complete_t is not 3 + 3 s after the task ($done_t)"

"$exe" --headless --level 2 --wolf 1 --seconds 30 --trace --data-dir "$dir/data2" \
    --input-script "$fixtures/level2_fail.txt" >"$dir/l2.jsonl" 2>"$dir/l2.err" ||
    fail "level 2 run: exit $? ($(tail -3 "$dir/l2.err"))"
in_order "$dir/l2.jsonl" \
    '"ev":"task_started","level":2,"task":0' \
    '"ev":"level_failed","level":2' \
    '"id":"GamePlay:LevelFailed:2"' \
    '"ev":"panel_shown","path":"/Canvas/LevelFailed"'
failed_t=$(time_of '"ev":"level_failed"' "$dir/l2.jsonl")
panel_t=$(time_of '"ev":"panel_shown","path":"/Canvas/LevelFailed"' "$dir/l2.jsonl")
awk -v a="$failed_t" -v b="$panel_t" 'BEGIN { d = b - a; exit !(d > 2.99 && d < 3.03) }' ||
    fail "failed panel $panel_t is not 3 s after the failure ($failed_t)"
[ "$(grep -c '"ev":"level_failed"' "$dir/l2.jsonl")" -eq 1 ] || fail "the attempt ended more than once"
echo "level runs ok"
