#!/usr/bin/env bash
# A hunt played through the input path: a scripted run of level 10 (the rival leader hurt and
# killed, its task completed and the level going on, a pursuer's bites 3 s or more apart); the
# autoplay's own hunt of level 4; and the same seed and input giving the same trace, byte for
# byte.
set -u
exe="$1"
fixtures="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/trace_checks.sh"

run() {  # run NAME ARGS...: a headless run with its trace in $dir/NAME.jsonl
    local name="$1"
    shift
    "$exe" --headless --trace-file "$dir/$name.jsonl" --data-dir "$dir/data-$name" "$@" \
        >"$dir/$name.out" 2>"$dir/$name.err" ||
        fail "$name: exit $? ($(tail -3 "$dir/$name.err"))"
}

# Bites of one attacker come 3 s or more apart, and there are some.
bites_apart() {
    local bites
    bites=$(grep -cF '"ev":"player_attacked"' "$1")
    [ "$bites" -ge "$2" ] || fail "$(basename "$1"): $bites bites, expected $2 or more"
    grep -F '"ev":"player_attacked"' "$1" |
        sed -E 's/^\{"t":([0-9.e+-]+),.*"attacker":"([^"]*)".*/\2 \1/' |
        awk '{ if (($1 in last) && $2 - last[$1] < 2.999) { print "bite of " $1 " at " $2 " after " last[$1]; bad = 1 } last[$1] = $2 }
             END { exit bad }' || fail "$(basename "$1"): bites closer than 3 s"
}

# Level 10 from an input script: cross, hunt the leader, climb while a pursuer bites.
run scripted --level 10 --seed 1 --seconds 45 --input-script "$fixtures/level10_hunt.txt"
in_order "$dir/scripted.jsonl" \
    '"ev":"task_started","level":10,"task":0' \
    '"ev":"task_completed","level":10,"task":0' \
    '"ev":"task_started","level":10,"task":1' \
    '"ev":"animal_hurt","name":"Leader","health":150' \
    '"ev":"animal_hurt","name":"Leader","health":0' \
    '"ev":"animal_died","name":"Leader","cause":"attack"' \
    '"ev":"task_completed","level":10,"task":1' \
    '"ev":"task_started","level":10,"task":2' \
    '"ev":"task_completed","level":10,"task":2' \
    '"ev":"level_complete","level":10'
bites_apart "$dir/scripted.jsonl" 3

# Level 4: a boar to hunt, then a boar that charges the wolf, then a stream to reach.
run hunt --autoplay --level 4 --seed 1 --seconds 400
in_order "$dir/hunt.jsonl" \
    '"ev":"task_started","level":4,"task":0' \
    '"ev":"animal_hurt","name":"Boar"' \
    '"ev":"animal_died","name":"Boar"' \
    '"ev":"task_completed","level":4,"task":0' \
    '"ev":"task_started","level":4,"task":1' \
    '"ev":"chase_begun","name":"AngryBoar"' \
    '"ev":"animal_died","name":"AngryBoar"' \
    '"ev":"task_completed","level":4,"task":1' \
    '"ev":"task_started","level":4,"task":2' \
    '"ev":"task_completed","level":4,"task":2' \
    '"ev":"level_complete","level":4'
grep -q '^level 4: complete in' "$dir/hunt.out" || fail "no summary line: $(cat "$dir/hunt.out")"
bites_apart "$dir/hunt.jsonl" 0

# Determinism: the same seed and input give the same trace, from a script and from the bot.
run scripted_again --level 10 --seed 1 --seconds 45 --input-script "$fixtures/level10_hunt.txt"
cmp -s "$dir/scripted.jsonl" "$dir/scripted_again.jsonl" ||
    fail "two scripted runs differ: $(diff "$dir/scripted.jsonl" "$dir/scripted_again.jsonl" | head -4)"
run first --autoplay --level 6 --seed 7 --seconds 300
run second --autoplay --level 6 --seed 7 --seconds 300
cmp -s "$dir/first.jsonl" "$dir/second.jsonl" ||
    fail "two runs with seed 7 differ: $(diff "$dir/first.jsonl" "$dir/second.jsonl" | head -4)"
echo "autoplay: hunt and determinism ok"
