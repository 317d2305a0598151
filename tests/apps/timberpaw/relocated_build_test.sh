#!/usr/bin/env bash
# A build moved away from where it was built must read only its own content. Makes the game
# elsewhere, hides the whole source tree (a tmpfs over it, in a mount namespace of its own) and
# lets the bot play level 1 there: every scene, clip, sound table and page must come from the
# moved content, with no warning or error in the log.
#   copy:    the executable copied into a folder with the content beside it (<dir>/content)
#   install: cmake --install of the build into a prefix (<prefix>/bin, <prefix>/share/timberpaw)
# Exits 77 (skipped) when this machine cannot make a mount namespace.
set -u
mode="$1" exe="$2" source_root="$3" build_dir="$4" cmake="$5"
source "$(dirname "$0")/trace_checks.sh"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
case "$dir" in "$source_root"/*) fail "the temporary folder $dir lies in the source tree" ;; esac

unshare -m true 2>/dev/null || { echo "SKIP: no mount namespace here"; exit 77; }

case "$mode" in
copy)
    mkdir "$dir/game"
    cp "$exe" "$dir/game/timberpaw"
    cp -r "$source_root/content" "$dir/game/content"
    game="$dir/game/timberpaw"
    content="$dir/game/content"
    ;;
install)
    "$cmake" --install "$build_dir" --prefix "$dir/prefix" >"$dir/install.log" 2>&1 ||
        fail "cmake --install: $(tail -3 "$dir/install.log")"
    game="$dir/prefix/bin/timberpaw"
    content="$dir/prefix/share/timberpaw"
    [ -x "$game" ] || fail "no $game after the install"
    [ -f "$content/build_list.json" ] || fail "no content in $content after the install"
    [ -f "$content/animation/wolf.json" ] || fail "no animation clips in $content"
    [ ! -e "$content/tools" ] || fail "the content tools were installed"
    ;;
*) fail "unknown mode $mode" ;;
esac

# hidden CMD...: runs CMD with the source tree replaced by an empty folder.
hidden() {
    unshare -m sh -c 'src="$1"; shift
        mount -t tmpfs -o size=1m tmpfs "$src" || exit 90
        [ ! -e "$src/content/build_list.json" ] || exit 91
        exec "$@"' sh "$source_root" "$@"
}

hidden "$game" --headless --autoplay --level 1 --trace --data-dir "$dir/data" \
    >"$dir/trace.jsonl" 2>"$dir/err.txt"
status=$?
[ "$status" -ne 90 ] || { echo "SKIP: cannot mount over the source tree"; exit 77; }
[ "$status" -ne 91 ] && [ "$status" -eq 0 ] ||
    fail "level 1 from the $mode: exit $status ($(tail -3 "$dir/err.txt"))"
in_order "$dir/trace.jsonl" \
    '"ev":"scene_loaded","index":3,"file":"gameplay.json"' \
    '"ev":"clip_played"' \
    '"ev":"level_complete","level":1'
if grep -E '"ev":"log","level":"(warning|error)"' "$dir/trace.jsonl" >"$dir/bad.txt"; then
    fail "the $mode logged problems: $(head -3 "$dir/bad.txt")"
fi
if [ "$mode" = install ]; then
    hidden "$dir/prefix/bin/timberpaw-check" >"$dir/check.txt" 2>&1 ||
        fail "timberpaw-check of the installed content: $(tail -3 "$dir/check.txt")"
    if grep -F '[error]' "$dir/check.txt" >"$dir/bad.txt"; then
        fail "timberpaw-check of the installed content logged errors: $(head -3 "$dir/bad.txt")"
    fi
fi
echo "ok: level 1 complete from the $mode, content from $content"
