#!/usr/bin/env bash
# The game in a real window on a virtual X server (Mesa's software renderer), on the real
# clock, losing the keyboard focus to the root window in the middle of a level (xdotool moves
# the focus from outside, as a window manager would):
#   paused  level 2 in play, its Pause button on screen: losing the focus presses it (the pause
#           panel, time scale 0); losing it again while paused only holds the game; the panel
#           is still there when the focus returns, and the game's P key then resumes.
#   held    level 1 in play, its tutorial still hiding the Pause button: losing the focus holds
#           the game (no frame runs, so the HUD clock writes nothing) until the focus returns,
#           and the level plays on from there.
#   after_tutorial  level 1 with its tutorial done (its Pause and Story buttons taught): the
#           tutorial's Pause button still pauses on a focus loss, and P resumes.
#   space   level 2 played into deep water: Space pressed during the countdown and in the
#           seconds before the failed panel (the controls hidden) never presses a HUD button
#           (the coins offer stays shut) and does not strike; on the failed panel it presses
#           the panel's focused button.
# Each case ends with the window's close request (SIGTERM, which SDL turns into one).
#   window_focus_test.sh CASE TIMBERPAW
# Exits 77 (skipped) when xdotool is not installed.
set -u
case="$1"
exe="$2"
source "$(dirname "$0")/trace_checks.sh"

if ! command -v xdotool >/dev/null; then
    echo "SKIP: xdotool is not installed"
    exit 77
fi

# The checks run inside the virtual X server, so xdotool talks to the game's display.
if [ -z "${TP_FOCUS_INNER:-}" ]; then
    TP_FOCUS_INNER=1 exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$@"
fi

dir="$(mktemp -d)"
game=""
trap '[ -n "$game" ] && kill "$game" 2>/dev/null; rm -rf "$dir"' EXIT
trace="$dir/t.jsonl"
# Every wait gives up after this many wall seconds.
patience=20

# wait_until DESCRIPTION COMMAND...: polls COMMAND until it succeeds; fails when the game
# ended or the patience ran out first.
wait_until() {
    local what="$1" tries=$((patience * 10))
    shift
    until "$@"; do
        kill -0 "$game" 2>/dev/null || fail "$case: the game ended before $what ($(game_errors))"
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "$case: no $what within $patience s ($(game_errors))"
        sleep 0.1
    done
}
# The game's last lines on stderr, without the sound library's and the leak checker's notes.
game_errors() { grep -v '^ALSA\|^AL lib' "$dir/err" | sed '/^-\{10,\}$/,$d' | tail -3; }
has() { grep -qF "$1" "$trace" 2>/dev/null; }
# The simulated second of the last trace line.
last_t() { tail -1 "$trace" 2>/dev/null | sed -E 's/^\{"t":([0-9.e+-]+),.*/\1/'; }
# ticked_since N: the HUD clock wrote its text after the trace's first N lines.
ticked_since() { tail -n +$(($1 + 1)) "$trace" | grep -qF '"path":"/Canvas/HUD/Clock"'; }
# find_window: sets $window to the game's window once it is on screen.
find_window() {
    window=$(xdotool search --onlyvisible --name '^Timberpaw$' 2>/dev/null | head -1)
    [ -n "$window" ]
}
# reached S: some trace line is stamped S simulated seconds or later.
reached() {
    awk -v s="$1" -F'[:,]' '$2 + 0 >= s { found = 1; exit } END { exit !found }' \
        "$trace" 2>/dev/null
}

# play LEVEL [AFTER]: starts the level in the window (the story confirmed at 0.5 s), gives the
# window the focus and lets it play on until the level's controls are up (the countdown ends at
# 5 s) and a second more has passed with the focus held (the window has surely seen it
# arrive), or until simulated second AFTER. Lines in $dir/more.txt join the input script.
play() {
    echo "0.5 click /Canvas/StoryPanel/OkButton" >"$dir/story.txt"
    [ -f "$dir/more.txt" ] && cat "$dir/more.txt" >>"$dir/story.txt"
    # The game closes itself if the script dies; the test ends it much sooner.
    "$exe" --level "$1" --wolf 0 --realtime-limit 60 --data-dir "$dir/data" \
        --trace-file "$trace" --input-script "$dir/story.txt" >"$dir/out" 2>"$dir/err" &
    game=$!
    wait_until "game window" find_window
    focus_game
    local start
    start=$(awk -v t="$(last_t)" -v a="${2:-6}" 'BEGIN { t += 1; print (t > a ? t : a) }')
    wait_until "level play" reached "$start"
}

# lost_focus N: the game has logged N or more focus losses.
lost_focus() { [ "$(grep -cF '"text":"window lost focus' "$trace" 2>/dev/null)" -ge "$1" ]; }

# unfocus [N]: moves the keyboard focus to the root window, away from the game, and waits for
# the game's Nth focus-lost line (default the first).
unfocus() {
    local root
    root=$(xdotool search --maxdepth 0 --name '')  # depth 0: the root window itself
    [ -n "$root" ] || fail "$case: no root window"
    timeout "$patience" xdotool windowfocus --sync "$root" ||
        fail "$case: cannot move the focus to the root window"
    wait_until "focus-lost line ${1:-1}" lost_focus "${1:-1}"
}

# Gives the game's window the keyboard focus.
focus_game() {
    timeout "$patience" xdotool windowfocus --sync "$window" ||
        fail "$case: cannot focus the game's window"
}

# Closes the window and checks the run ended cleanly.
close_game() {
    kill -TERM "$game"
    local status=0
    wait "$game" || status=$?
    game=""
    [ "$status" -eq 0 ] || fail "$case: exit $status ($(game_errors))"
    grep -q "running headless" "$dir/err" && fail "$case: no window opened"
    in_order "$trace" '"ev":"quit"'
}

case "$case" in
    paused)
        play 2
        unfocus
        has '"text":"window lost focus: game paused"' ||
            fail "paused: $(grep -F 'window lost focus' "$trace")"
        in_order "$trace" '"ev":"task_started","level":2' \
            '"ev":"button_clicked","path":"/ControlsCanvas/Controls/Pause"' \
            '"ev":"time_scale","scale":0' '"ev":"panel_shown","path":"/Canvas/PausePanel"' \
            '"text":"window lost focus: game paused"'
        sleep 1
        # Losing the focus again while paused holds the game and leaves the panel alone.
        focus_game
        sleep 1
        unfocus 2
        [ "$(grep -cF '"ev":"button_clicked","path":"/ControlsCanvas/Controls/Pause"' \
            "$trace")" -eq 1 ] || fail "paused: Pause was pressed again while paused"
        has '"text":"window lost focus: game held until it returns"' ||
            fail "paused: the second focus loss did not hold the game"
        sleep 1
        focus_game
        # Back in the window the pause panel waits for the player: P resumes the level.
        if has '"ev":"panel_hidden","path":"/Canvas/PausePanel"'; then
            fail "paused: the pause panel did not stay"
        fi
        # (Pressed again a second later if the window had not yet taken the key back.)
        for _ in 1 2 3; do
            xdotool key p
            for _ in $(seq 10); do
                has '"ev":"panel_hidden","path":"/Canvas/PausePanel"' && break 2
                sleep 0.1
            done
        done
        has '"ev":"panel_hidden","path":"/Canvas/PausePanel"' || fail "paused: P did not resume"
        in_order "$trace" '"text":"window lost focus: game paused"' \
            '"ev":"button_clicked","path":"/Canvas/PausePanel/ResumeButton"' \
            '"ev":"panel_hidden","path":"/Canvas/PausePanel"' '"ev":"time_scale","scale":1'
        close_game
        ;;
    held)
        play 1
        unfocus
        has '"text":"window lost focus: game held until it returns"' ||
            fail "held: $(grep -F 'window lost focus' "$trace")"
        has '"ev":"time_scale","scale":0' && fail "held: the time scale went to 0"
        has '"ev":"panel_shown","path":"/Canvas/PausePanel"' && fail "held: the pause panel opened"
        # Running, the HUD clock writes its text every simulated second; held, nothing runs.
        lines=$(wc -l <"$trace")
        sleep 2
        [ "$(wc -l <"$trace")" -eq "$lines" ] ||
            fail "held: the game ran on: $(tail -n +$((lines + 1)) "$trace" | head -3)"
        focus_game
        wait_until "clock tick after the focus returned" ticked_since "$lines"
        close_game
        ;;
    after_tutorial)
        # The tutorial's four buttons, one after another; it is over at 15.5 s.
        p=/ControlsCanvas/TutorialControls
        printf '%s\n' "6.0 click $p/Sprint" "8.0 click $p/Attack" "10.0 click $p/Pause" \
            "11.0 click /Canvas/PausePanel/ResumeButton" "13.0 click $p/Story" \
            "14.0 click /Canvas/StoryPanel/OkButton" >"$dir/more.txt"
        play 1 17
        in_order "$trace" "\"ev\":\"button_clicked\",\"path\":\"$p/Story\"" \
            '"ev":"panel_hidden","path":"/Canvas/StoryPanel"'
        lines=$(wc -l <"$trace")
        unfocus
        has '"text":"window lost focus: game paused"' ||
            fail "after_tutorial: $(grep -F 'window lost focus' "$trace")"
        tail -n +$((lines + 1)) "$trace" >"$dir/late.jsonl"
        in_order "$dir/late.jsonl" "\"ev\":\"button_clicked\",\"path\":\"$p/Pause\"" \
            '"ev":"panel_shown","path":"/Canvas/PausePanel"'
        focus_game
        for _ in 1 2 3; do
            xdotool key p
            for _ in $(seq 10); do
                [ "$(grep -cF '"ev":"panel_hidden","path":"/Canvas/PausePanel"' "$trace")" -ge 2 ] &&
                    break 2
                sleep 0.1
            done
        done
        [ "$(grep -cF '"ev":"panel_hidden","path":"/Canvas/PausePanel"' "$trace")" -ge 2 ] ||
            fail "after_tutorial: P did not resume"
        close_game
        ;;
    space)
        printf '0.5 click /Canvas/StoryPanel/OkButton\n5.5 joystick 0.5 1\n' >"$dir/pool.txt"
        "$exe" --level 2 --wolf 0 --realtime-limit 60 --data-dir "$dir/data" \
            --trace-file "$trace" --input-script "$dir/pool.txt" >"$dir/out" 2>"$dir/err" &
        game=$!
        wait_until "game window" find_window
        focus_game
        wait_until "countdown" has '"path":"/Canvas/HUD/CountdownText","text":"2"'
        xdotool key space
        sleep 0.3
        xdotool key space
        wait_until "the fall into the pool" has '"ev":"level_failed","level":2'
        xdotool key space
        sleep 0.3
        xdotool key space
        wait_until "failed panel" has '"ev":"panel_shown","path":"/Canvas/LevelFailed"'
        has '"path":"/Canvas/HUD/CoinsButton"' && fail "space: Space pressed the HUD's coins button"
        has '"path":"/Canvas/WatchAdForCoins"' && fail "space: the coins offer opened"
        has '"ev":"player_attack"' && fail "space: the wolf struck while its controls were hidden"
        # On the failed panel Space presses its focused button, the first one: Revive.
        sleep 0.5
        xdotool key space
        wait_until "the revive offer" has '"ev":"panel_shown","path":"/Canvas/WatchAdRevive"'
        in_order "$trace" '"ev":"panel_shown","path":"/Canvas/LevelFailed"' \
            '"ev":"button_clicked","path":"/Canvas/LevelFailed/ReviveButton"'
        close_game
        ;;
    *)
        fail "unknown case $case"
        ;;
esac
echo "ok: $case"
