#!/usr/bin/env bash
# The shipped privacy page says what the game really does, checked against the real game run
# headless from a fresh data folder:
#   - the settings it lists as kept before consent are exactly the keys written before the notice
#     is accepted, and prefs.sqlite3 is the only file made then;
#   - nothing of analytics or ads happens before consent;
#   - the ad requests carry exactly what the page says (the keyword "game", "npa" = "1"), and the
#     page offers no personalised ads;
#   - the Rate button's web page it names is the one the scene data sets.
#   privacy_page_test.sh TIMBERPAW CONTENT_DIR
set -u
exe="$1"
content="$2"
page="$content/privacy/privacy-policy.html"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/trace_checks.sh"

[ -f "$page" ] || fail "no privacy page at $page"
# codes_in ID: the <code> names inside the page's list with that id, one a line, sorted.
codes_in() {
    sed -n "/<ul id=\"$1\">/,/<\/ul>/p" "$page" | grep -o '<code>[^<]*</code>' |
        sed -E 's/<\/?code>//g' | sort
}

# A first launch left alone on the privacy notice.
"$exe" --headless --seconds 3 --trace --data-dir "$dir/fresh" >"$dir/fresh.jsonl" 2>"$dir/fresh.err" ||
    fail "fresh run: exit status $? ($(tail -3 "$dir/fresh.err"))"
grep -qF '"ev":"panel_shown","path":"/Canvas/PrivacyPanel"' "$dir/fresh.jsonl" ||
    fail "fresh run: the privacy notice was not shown"
written=$(grep -F '"ev":"store_write"' "$dir/fresh.jsonl" | sed -E 's/.*"key":"([^"]*)".*/\1/' | sort -u)
listed=$(codes_in before-consent)
[ -n "$listed" ] || fail "the page lists no settings kept before consent (<ul id=\"before-consent\">)"
[ "$written" = "$listed" ] ||
    fail "kept before consent: the game writes [$(echo $written)], the page lists [$(echo $listed)]"
files=$(cd "$dir/fresh" && ls -A)
for f in $files; do
    sed -n '/<h2>Before you accept<\/h2>/,/<h2>/p' "$page" | grep -qF "<code>$f</code>" ||
        fail "before consent the game made $f, which the page's first section does not name"
done
grep -qF '"ev":"ad_request"' "$dir/fresh.jsonl" && fail "fresh run: an ad was requested before consent"
grep -qF '"stored":true' "$dir/fresh.jsonl" && fail "fresh run: analytics were stored before consent"

# With consent: the ad requests as the page describes them.
printf '0.5 click /Canvas/PrivacyPanel/AcceptButton\n' >"$dir/accept.txt"
"$exe" --headless --seconds 3 --trace --data-dir "$dir/accepted" --input-script "$dir/accept.txt" \
    >"$dir/accepted.jsonl" 2>"$dir/accepted.err" ||
    fail "accepted run: exit status $? ($(tail -3 "$dir/accepted.err"))"
requests=$(grep -cF '"ev":"ad_request"' "$dir/accepted.jsonl")
[ "$requests" -gt 0 ] || fail "accepted run: no ad was requested"
[ "$(grep -F '"ev":"ad_request"' "$dir/accepted.jsonl" | grep -cF '"npa":"1","keywords":"game"}')" \
    -eq "$requests" ] || fail "an ad request carried other than npa=1 and the keyword game"
[ "$(codes_in ad-requests | tr '\n' ' ')" = "1 game npa " ] ||
    fail "the page's ad requests list does not name npa = 1 and the keyword game"
grep -qiE 'unless you allow personalised|personalised ads if you' "$page" &&
    fail "the page offers personalised ads, which the game does not have"

# The Rate button's page, as the scene data sets it.
rate_page=$(grep -oE '"RatePage": *"[^"]*"' "$content/scenes/main_menu.json" | sed -E 's/.*: *"([^"]*)"/\1/')
[ -n "$rate_page" ] || fail "the main menu sets no RatePage"
grep -qF "<code>$rate_page</code>" "$page" || fail "the page does not name the Rate button's page $rate_page"
echo "privacy page ok"
