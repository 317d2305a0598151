#!/usr/bin/env bash
# The files the real game reads and writes, attacked: a navmesh cache rewritten with a valid
# checksum, links planted where the game writes, a permissive umask, and command lines naming
# paths that cannot work. Each case runs the game headless on the shipped content.
set -u
exe="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/trace_checks.sh"

# one_message FILE: stderr holds exactly one line, the game's own message.
one_message() {
    [ "$(wc -l <"$1")" -eq 1 ] && grep -q '^timberpaw: ' "$1" ||
        fail "expected one message, got: $(cat "$1")"
}

# --- Bad command lines: exit 2 and one message, before anything is written.
echo "0 quit" >"$dir/quit.txt"
printf '0 button Atack\n' >"$dir/bad_button.txt"
mkdir "$dir/a_folder"
truncate -s 5G "$dir/huge.txt"  # sparse: no disk used, far past the 4 MiB limit
touch "$dir/a_file"
while IFS='|' read -r name args expected; do
    # shellcheck disable=SC2086
    "$exe" --headless --seconds 1 --data-dir "$dir/data-$name" $args >/dev/null 2>"$dir/err"
    status=$?
    [ "$status" -eq 2 ] || fail "$name: exit $status, not 2 ($(cat "$dir/err"))"
    one_message "$dir/err"
    grep -qF -- "$expected" "$dir/err" || fail "$name: $(cat "$dir/err")"
done <<CASES
scene_past_the_list|--scene 99|--scene 99: the build list has
script_is_a_folder|--input-script $dir/a_folder|cannot read the input script (it is a folder)
huge_script|--input-script $dir/huge.txt|the script is larger than 4194304 bytes
unknown_button|--input-script $dir/bad_button.txt|button expects one button name: Attack
unwritable_recording|--level 1 --autoplay --record-input $dir/a_file/rec.txt|the input recording: cannot create $dir/a_file/rec.txt
unwritable_trace|--trace-file $dir/a_file/t.jsonl|the trace file: cannot create $dir/a_file/t.jsonl
CASES

# Outside text in a message reaches the terminal escaped: no raw escape byte.
"$exe" --headless --level $'\e[2J1' >/dev/null 2>"$dir/err" && fail "bad level: exit 0"
grep -qF '\x1b[2J1' "$dir/err" || fail "control bytes not escaped: $(cat -v "$dir/err")"
grep -q $'\e' "$dir/err" && fail "a raw escape byte reached stderr"

# --- A permissive umask: the data folder and every file in it stay private. The main menu's
# consent starts the analytics queue; a level writes its navmesh cache.
printf '0.5 click /Canvas/PrivacyPanel/AcceptButton\n2 quit\n' >"$dir/consent.txt"
(umask 000 && "$exe" --headless --seconds 3 --data-dir "$dir/private/data" \
    --input-script "$dir/consent.txt" >/dev/null 2>"$dir/err" &&
    "$exe" --headless --level 1 --seconds 2 --data-dir "$dir/private/data" \
        --trace-file "$dir/private-trace.jsonl" --input-script "$dir/quit.txt" \
        >/dev/null 2>"$dir/err") || fail "umask run: exit $? ($(tail -3 "$dir/err"))"
for file in prefs.sqlite3 analytics.sqlite3 navmesh/Levels_Level1_Navigation.navmesh; do
    [ -f "$dir/private/data/$file" ] || fail "the runs left no $file: $(ls -R "$dir/private")"
done
loose=$(find "$dir/private" "$dir/private-trace.jsonl" \( -type d ! -perm 700 \) -o \
    \( -type f ! -perm 600 \))
[ -z "$loose" ] || fail "not private: $(stat -c '%a %n' $loose)"

# --- Links planted where the game writes: replaced, their targets untouched.
echo "keep me" >"$dir/victim"
mkdir -p "$dir/links/data/navmesh"
for link in trace.jsonl rec.txt data/navmesh/Levels_Level1_Navigation.navmesh \
    data/navmesh/Levels_Level1_Navigation.navmesh.tmp; do
    ln -s "$dir/victim" "$dir/links/$link"
done
"$exe" --headless --level 1 --autoplay --seconds 3 --data-dir "$dir/links/data" \
    --trace-file "$dir/links/trace.jsonl" --record-input "$dir/links/rec.txt" \
    >/dev/null 2>"$dir/err"
[ "$(cat "$dir/victim")" = "keep me" ] || fail "a link was followed: $(head -c 200 "$dir/victim")"
for file in trace.jsonl rec.txt data/navmesh/Levels_Level1_Navigation.navmesh; do
    [ -f "$dir/links/$file" ] && [ ! -L "$dir/links/$file" ] || fail "$file: still a link"
done
grep -qF '"ev":"navmesh_built"' "$dir/links/trace.jsonl" || fail "no trace written"
grep -qF '# The autoplay' "$dir/links/rec.txt" || fail "no recording written"

# --- A navmesh cache with a tile header changed and the checksum recomputed: refused, moved
# aside with one log line, and rebuilt; the next start uses the good cache again.
cache="$dir/private/data/navmesh/Levels_Level1_Navigation.navmesh"
python3 - "$cache" <<'PY'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
# File header: magic (8), Detour version (4), poly ref size (4), input key (8), checksum (8);
# then orig (12), tile size (8), maxTiles (4), maxPolys (4), tile count (4), first tile's size
# (4) and its Detour header, whose vertCount is the eighth int.
tile = 32 + 28 + 4 + 4
vert_count = tile + 7 * 4
struct.pack_into("<i", data, vert_count, struct.unpack_from("<i", data, vert_count)[0] + 5000)
h = 0xcbf29ce484222325
for b in data[32:]:
    h = ((h ^ b) * 0x100000001b3) & 0xffffffffffffffff
struct.pack_into("<Q", data, 24, h)
open(path, "wb").write(data)
PY
cp "$cache" "$dir/crafted"
for run in rejected rebuilt; do
    "$exe" --headless --level 1 --seconds 2 --trace --data-dir "$dir/private/data" \
        --input-script "$dir/quit.txt" >"$dir/$run.jsonl" 2>"$dir/err" ||
        fail "$run run: exit $? ($(tail -3 "$dir/err"))"
done
[ "$(grep -c 'navmesh cache not used' "$dir/rejected.jsonl")" -eq 1 ] ||
    fail "no single line about the refused cache: $(grep -F '"ev":"log"' "$dir/rejected.jsonl")"
grep -qF 'tile field counts describe' "$dir/rejected.jsonl" || fail "the reason is not named"
cmp -s "$dir/crafted" "$cache.rejected" || fail "the refused cache was not moved aside"
grep -q 'navmesh cache' "$dir/rebuilt.jsonl" && fail "the rebuilt cache was refused as well"
in_order "$dir/rebuilt.jsonl" '"ev":"navmesh_built","object":"/Levels/Level1/Navigation"'
echo "ok"
