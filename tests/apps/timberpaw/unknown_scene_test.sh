#!/usr/bin/env bash
# A loading screen whose scene the build list lacks, in the real game: a copy of the shipped
# content whose main-menu loading panel leads to build index 9. After its 3 seconds the loading
# screen says it cannot load that place, logs the error, and the main menu comes back.
set -u
exe="$1"
content="$2"
# The game finds its content beside its executable: a hard link of it (a copy where the file
# system has none) with a changed copy of the content in the content folder beside it.
dir="$(mktemp -d "$(dirname "$exe")/unknown-scene.XXXXXX")"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/trace_checks.sh"
mkdir -p "$dir/bin"
ln "$exe" "$dir/bin/timberpaw" 2>/dev/null || cp "$exe" "$dir/bin/timberpaw"
cp -r "$content" "$dir/bin/content"
python3 - "$dir/bin/content/scenes/main_menu.json" <<'PY' || fail "cannot change the main menu"
import json, sys
path = sys.argv[1]
scene = json.load(open(path))
def walk(o):
    for c in o.get("components", []):
        if c.get("type") == "LoadScreen":
            c["fields"]["sceneToLoad"] = 9
    for child in o.get("children", []):
        walk(child)
for o in scene["objects"]:
    walk(o)
json.dump(scene, open(path, "w"))
PY
cat >"$dir/script.txt" <<'SCRIPT'
0.5 click /Canvas/PrivacyPanel/AcceptButton
1.0 click /Canvas/MainButtons/PlayButton
12 quit
SCRIPT
"$dir/bin/timberpaw" --headless --seconds 12 --trace --data-dir "$dir/data" \
    --input-script "$dir/script.txt" >"$dir/run.jsonl" 2>"$dir/run.err" ||
    fail "run: exit $? ($(tail -3 "$dir/run.err"))"
in_order "$dir/run.jsonl" \
    '"ev":"scene_loaded","index":0' \
    '"ev":"button_clicked","path":"/Canvas/MainButtons/PlayButton"' \
    '"ev":"panel_shown","path":"/Canvas/LoadScreen"' \
    '"ev":"scene_load_failed","index":9,"error":"no scene with build index 9' \
    '"path":"/Canvas/LoadScreen/Caption","text":"This place could not be loaded. Back to the main menu..."' \
    '"ev":"scene_loaded","index":0'
grep -q 'no scene with build index 9' "$dir/run.err" || fail "the error is not in the log"
failed_t=$(time_of '"ev":"scene_load_failed"' "$dir/run.jsonl")
click_t=$(time_of '"ev":"button_clicked","path":"/Canvas/MainButtons/PlayButton"' "$dir/run.jsonl")
awk -v a="$click_t" -v b="$failed_t" 'BEGIN { d = b - a; exit !(d > 2.99 && d < 3.1) }' ||
    fail "the failure was told at $failed_t, not 3 s after the click at $click_t"
echo "unknown scene ok"
