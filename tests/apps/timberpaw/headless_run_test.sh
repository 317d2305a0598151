#!/usr/bin/env bash
# Runs the real game headless on the demo scene with an input script and checks the trace.
set -u
exe="$1"
fixtures="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$exe" --headless --seconds 5 --trace --data-dir "$dir/data" \
    --input-script "$fixtures/demo_script.txt" >"$dir/trace.jsonl" 2>"$dir/stderr" ||
    fail "exit status $? ($(cat "$dir/stderr"))"

# Events in order: scene, consent write and analytics, panel hidden, sound, wolf, quit.
order=(
    '"ev":"scene_loaded","index":0'
    '"ev":"store_write","key":"Policy","value":1'
    '"ev":"analytics","kind":"start"'
    '"ev":"analytics","kind":"design","id":"MainMenu:PrivacyAccepted:1","stored":true'
    '"ev":"panel_hidden","path":"/Canvas/PrivacyPanel"'
    '"ev":"store_write","key":"Sound","value":2'
    '"ev":"store_write","key":"Player","value":2'
    '"ev":"analytics","kind":"design","id":"WolfSelection:SelectedWolf:2"'
    '"ev":"log","level":"warning","text":"input script line 5: nothing clickable at /Canvas/Missing"'
    '"ev":"quit"'
)
line=0
for pattern in "${order[@]}"; do
    found=$(grep -nF "$pattern" "$dir/trace.jsonl" | head -1 | cut -d: -f1)
    [ -n "$found" ] || fail "missing trace event $pattern"
    [ "$found" -gt "$line" ] || fail "event out of order: $pattern"
    line=$found
done
grep -q '^{"t":1.5,"frame":90,"ev":"quit"}$' "$dir/trace.jsonl" || fail "quit not at t=1.5, frame 90"
grep -q "trace:" "$dir/stderr" || fail "no trace summary on stderr"

# The stored values survive the run, and the analytics queue holds exactly the consented events.
"$exe" --analytics-dump --data-dir "$dir/data" >"$dir/dump" || fail "analytics dump failed"
[ "$(wc -l <"$dir/dump")" -eq 2 ] || fail "expected 2 stored analytics events: $(cat "$dir/dump")"

# A bad command line exits with status 2 and one message.
for args in "--level 11" "--wolf 4" "--bogus" "--input-script $dir/none.txt"; do
    # shellcheck disable=SC2086
    "$exe" --headless $args >/dev/null 2>"$dir/err"
    status=$?
    [ "$status" -eq 2 ] || fail "$args: exit $status, expected 2"
    [ "$(wc -l <"$dir/err")" -eq 1 ] || fail "$args: expected one message: $(cat "$dir/err")"
done
echo "headless demo ok"
