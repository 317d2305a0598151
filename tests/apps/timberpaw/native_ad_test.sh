#!/usr/bin/env bash
# The native ad, headless from a fresh data folder: after consent the ad fills the panel, the
# loading screen shows it, and a tap on the panel opens the simulated advertiser's page, the
# page shipped in the content folder, through the desktop's link policy.
set -u
exe="$1"
fixtures="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/trace_checks.sh"

{
    cat "$fixtures/shot_native_ad.txt"
    echo "2.5 click /NativeAdCanvas/AdPanel"
} >"$dir/script.txt"
"$exe" --headless --seconds 3 --trace --data-dir "$dir/data" \
    --input-script "$dir/script.txt" >"$dir/trace.jsonl" 2>"$dir/err" ||
    fail "exit status $? ($(tail -3 "$dir/err"))"
in_order "$dir/trace.jsonl" \
    '"ev":"ad_result","format":"native","unit":"sim-native-test","result":"loaded"' \
    '"ev":"button_clicked","path":"/NativeAdCanvas/AdPanel"' \
    '"ev":"ad_clicked","format":"native"' \
    '"ev":"url_opened","url":"file:///'
grep -F '"ev":"url_opened"' "$dir/trace.jsonl" | grep -qF '/content/ads/simulated-advertiser.html"' ||
    fail "the tap did not open the simulated advertiser's page: $(grep -F '"ev":"url_' "$dir/trace.jsonl")"
echo "native ad ok"
