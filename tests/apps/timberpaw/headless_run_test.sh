#!/usr/bin/env bash
# Runs the real game headless from a fresh data folder on the main menu with an input script
# and checks the trace, the saved settings and the analytics queue.
set -u
exe="$1"
fixtures="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/trace_checks.sh"

"$exe" --headless --seconds 10 --trace --data-dir "$dir/data" \
    --input-script "$fixtures/main_menu_script.txt" >"$dir/trace.jsonl" 2>"$dir/stderr" ||
    fail "exit status $? ($(cat "$dir/stderr"))"

# Events in order: the menu, the consent, its analytics, the settings, the exit confirmation.
order=(
    '"ev":"scene_loaded","index":0,"file":"main_menu.json"'
    '"ev":"panel_shown","path":"/Canvas/PrivacyPanel"'
    '"ev":"store_write","key":"Sound","value":2'
    '"ev":"store_write","key":"Policy","value":1'
    '"ev":"store_saved"'
    '"ev":"analytics","kind":"start"'
    '"ev":"analytics","kind":"design","id":"MainMenu:PrivacyAccepted:1","stored":true'
    '"ev":"ad_request"'
    '"ev":"store_write","key":"Sound","value":1'
    '"ev":"listener_pause","paused":true'
    '"ev":"log","level":"warning","text":"input script line 7: nothing clickable at /Canvas/Missing"'
    '"ev":"panel_shown","path":"/Canvas/ExitPanel"'
    '"ev":"panel_hidden","path":"/Canvas/ExitPanel"'
    '"ev":"panel_shown","path":"/Canvas/ExitPanel"'
    '"ev":"analytics","kind":"design","id":"MainMenu:QuitGame:1","stored":true'
    '"ev":"quit"'
)
in_order "$dir/trace.jsonl" "${order[@]}"
# Nothing reaches the analytics queue or the ad network before consent.
consent=$(grep -nF '"key":"Policy","value":1' "$dir/trace.jsonl" | head -1 | cut -d: -f1)
first_ad=$(grep -nF '"ev":"ad_request"' "$dir/trace.jsonl" | head -1 | cut -d: -f1)
[ "$first_ad" -gt "$consent" ] || fail "an ad was requested before consent"
grep -F '"ev":"ad_request"' "$dir/trace.jsonl" | grep -vqF '"npa":"1"' &&
    fail "an ad request went out without npa=1"
tail -1 "$dir/trace.jsonl" | grep -qF '"ev":"quit"' || fail "the trace does not end with quit"
grep -q "trace:" "$dir/stderr" || fail "no trace summary on stderr"

# The stored values survive the run; the analytics queue holds exactly the consented events.
"$exe" --analytics-dump --data-dir "$dir/data" >"$dir/dump" || fail "analytics dump failed"
[ "$(wc -l <"$dir/dump")" -eq 2 ] || fail "expected 2 stored analytics events: $(cat "$dir/dump")"
grep -q '"id":"MainMenu:PrivacyAccepted:1"' "$dir/dump" || fail "consent event not stored"

# A bad command line exits with status 2 and one message.
for args in "--level 11" "--wolf 4" "--bogus" "--input-script $dir/none.txt"; do
    # shellcheck disable=SC2086
    "$exe" --headless $args >/dev/null 2>"$dir/err"
    status=$?
    [ "$status" -eq 2 ] || fail "$args: exit $status, expected 2"
    [ "$(wc -l <"$dir/err")" -eq 1 ] || fail "$args: expected one message: $(cat "$dir/err")"
done
echo "headless main menu ok"
