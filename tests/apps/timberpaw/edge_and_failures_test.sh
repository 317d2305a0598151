#!/usr/bin/env bash
# The edge of the world and the reasons of failure, on the shipped gameplay scene through the
# input path: a wolf run into the border of level 1 is stopped there (it never leaves the map,
# so it is back at the den in good time and nothing fails); a wolf that walks into deep water
# sinks and the failed panel says "You were swept away"; a wolf that lets the clock run out is
# told "Time ran out"; one that stands in the bear's way "You were hurt too badly"; and a wolf
# revived after drowning walks again.
set -u
exe="$1"
fixtures="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/trace_checks.sh"

# Pushed 25 s against the southern border (100 m at a run), then 92 m back to the den: a wolf
# that had gone past the border would need some 20 s more.
"$exe" --headless --level 1 --wolf 0 --seconds 100 --trace --data-dir "$dir/edge" \
    --input-script "$fixtures/level1_edge.txt" >"$dir/edge.jsonl" 2>"$dir/edge.err" ||
    fail "edge run: exit $? ($(tail -3 "$dir/edge.err"))"
in_order "$dir/edge.jsonl" '"ev":"task_started","level":1,"task":0' \
    '"ev":"task_completed","level":1,"task":0' '"ev":"level_complete","level":1'
! grep -q '"ev":"level_failed"' "$dir/edge.jsonl" || fail "the wolf at the border failed the level"
done_t=$(time_of '"ev":"task_completed"' "$dir/edge.jsonl")
awk -v t="$done_t" 'BEGIN { exit !(t < 52) }' ||
    fail "the den reached at $done_t s: the wolf went past the border"

# Each failure and the reason its panel names: the label is filled as the panel opens.
check_failure() {
    local name="$1" level="$2" reason="$3"
    shift 3
    "$exe" --headless --level "$level" --wolf 1 --trace --data-dir "$dir/$name" "$@" \
        >"$dir/$name.jsonl" 2>"$dir/$name.err" || fail "$name run: exit $? ($(tail -3 "$dir/$name.err"))"
    in_order "$dir/$name.jsonl" \
        "\"ev\":\"level_failed\",\"level\":$level,\"reason\":\"$reason\"" \
        "\"ev\":\"label_text\",\"path\":\"/Canvas/LevelFailed/Reason\",\"text\":\"$reason\"" \
        '"ev":"panel_shown","path":"/Canvas/LevelFailed"'
    [ "$(grep -c '"ev":"level_failed"' "$dir/$name.jsonl")" -eq 1 ] || fail "$name: the attempt ended more than once"
}
check_failure drowned 2 "You were swept away" --seconds 30 --input-script "$fixtures/level2_fail.txt"
check_failure timeout 5 "Time ran out" --seconds 50 --input-script "$fixtures/level5_timeout.txt"
check_failure hurt 8 "You were hurt too badly" --seconds 45 --input-script "$fixtures/level8_bear.txt"
# A wolf revived after drowning stands up able to move: it walks straight back into the river
# and is swept away once more (the sinking handed its controls back before the panel opened).
"$exe" --headless --network local --seconds 60 --trace --data-dir "$dir/revive" \
    --input-script "$fixtures/level2_drown_revive.txt" >"$dir/revive.jsonl" 2>"$dir/revive.err" ||
    fail "revive run: exit $? ($(tail -3 "$dir/revive.err"))"
in_order "$dir/revive.jsonl" \
    '"ev":"level_failed","level":2,"reason":"You were swept away"' \
    '"path":"/Canvas/LevelFailed/Reason","text":"You were swept away"' \
    '"ev":"ad_callback","callback":"success"' '"ev":"player_respawned"' \
    '"ev":"level_failed","level":2,"reason":"You were swept away"'
echo "edge and failures ok"
