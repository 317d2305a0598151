#!/usr/bin/env bash
# Makes the README's screenshots again with the game itself, in a window on a virtual X server:
#   docs/screenshots/make.sh [TIMBERPAW]
# TIMBERPAW defaults to the release build (scripts/play builds it).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
exe="${1:-$root/build/release/apps/timberpaw/timberpaw}"
fixtures="$root/tests/apps/timberpaw/fixtures"
out="$root/docs/screenshots"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

shot() {
    local name="$1"
    shift
    if ! xvfb-run -a -s "-screen 0 1920x1080x24" "$exe" --data-dir "$tmp/$name" \
        --screenshot "$out/$name.png" "$@" 2>"$tmp/$name.err"; then
        grep -v '^ALSA\|^AL lib' "$tmp/$name.err" >&2
        exit 1
    fi
    echo "$out/$name.png"
}

shot main_menu --at 1.5 --input-script "$fixtures/shot_main_menu.txt"
shot wolf_selection --scene 1 --at 3
shot level_in_play --level 4 --wolf 1 --autoplay --at 9.3
shot level_complete --level 1 --wolf 0 --at 24 --input-script "$fixtures/level1_goal.txt"
shot camera_orbited --level 6 --wolf 0 --at 10 --input-script "$fixtures/shot_camera_side.txt"
