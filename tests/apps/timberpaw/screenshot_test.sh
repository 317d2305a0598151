#!/usr/bin/env bash
# Screenshots of the real game, made by timberpaw --screenshot in a window on a virtual X server
# (Mesa's software renderer) and, for the main menu, also with no display at all (offscreen).
# Each picture is checked for what a person would see, not for exact pixels: it is not one flat
# colour, the named panels and buttons stand out from what is around them, and there is text
# where the labels are (timberpaw-shot-check lays the scene out to find them).
#   screenshot_test.sh CASE TIMBERPAW SHOT_CHECK FIXTURES SCENES
set -u
case="$1"
exe="$2"
check="$3"
fixtures="$4"
scenes="$5"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/trace_checks.sh"

# shoot NAME ARGS...: the frame in a window under Xvfb, into $dir/NAME.png.
shoot() {
    local name="$1"
    shift
    xvfb-run -a -s "-screen 0 1920x1080x24" "$exe" --data-dir "$dir/data-$name" \
        --screenshot "$dir/$name.png" "$@" >"$dir/$name.out" 2>"$dir/$name.err" ||
        fail "$name: exit $? ($(grep -v '^ALSA\|^AL lib' "$dir/$name.err" | tail -3))"
    grep -q "running headless" "$dir/$name.err" && fail "$name: no window opened: $(cat "$dir/$name.err")"
    [ -s "$dir/$name.png" ] || fail "$name: no picture written"
}

# looks NAME CHECKS...: the picture passes every check.
looks() {
    local name="$1"
    shift
    "$check" "$dir/$name.png" "$@" >"$dir/$name.check" 2>&1 ||
        fail "$name: $(grep -v '^ok' "$dir/$name.check")"
}

# lacks NAME CHECK ARG: the picture fails that one check (the element is not on screen).
lacks() {
    local name="$1"
    shift
    "$check" "$dir/$name.png" "$@" >"$dir/$name.lacks" 2>&1
    [ $? -eq 1 ] || fail "$name: expected to fail: $* ($(cat "$dir/$name.lacks"))"
}

case "$case" in
    main_menu)
        menu_checks=(--scene "$scenes/main_menu.json" --varied
            --stands-out /Canvas/MainButtons/PlayButton --stands-out /Canvas/MainButtons/RateButton
            --text /Canvas/Title --text /Canvas/MainButtons/PlayButton)
        shoot menu --at 1.5 --input-script "$fixtures/shot_main_menu.txt"
        looks menu "${menu_checks[@]}"
        # The privacy notice was accepted: its text is gone.
        lacks menu --scene "$scenes/main_menu.json" --text /Canvas/PrivacyPanel/PolicyText
        # The same frame with no display at all: drawn offscreen, and the same to the eye.
        env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --data-dir "$dir/data-offscreen" --at 1.5 \
            --screenshot "$dir/offscreen.png" --input-script "$fixtures/shot_main_menu.txt" \
            >/dev/null 2>"$dir/offscreen.err" || fail "offscreen: exit $? ($(tail -3 "$dir/offscreen.err"))"
        grep -q "running headless instead" "$dir/offscreen.err" ||
            fail "offscreen: the fallback to headless was not said"
        looks offscreen "${menu_checks[@]}"
        # A smaller size lays the same menu out on the smaller frame.
        shoot small --at 1.5 --size 640x360 --input-script "$fixtures/shot_main_menu.txt"
        looks small "${menu_checks[@]}"
        ;;
    wolf_selection)
        shoot wolves --scene 1 --at 3
        looks wolves --scene "$scenes/wolf_selection.json" --varied \
            --stands-out /Canvas/PlayButton --stands-out /Canvas/LeftArrow \
            --stands-out /Canvas/RightArrow --text /Canvas/Title --text /Canvas/PlayButton
        ;;
    level_hud)
        # Level 1 under way: the clock, the coins, the minimap, the tutorial's Sprint button
        # and its hint over the 3D view.
        shoot level --level 1 --wolf 0 --at 12 --input-script "$fixtures/level1_goal.txt"
        looks level --scene "$scenes/gameplay.json" --varied \
            --stands-out /Canvas/HUD/ClockPlate --text /Canvas/HUD/Clock \
            --stands-out /Canvas/HUD/CoinsButton --stands-out /MiniMapCanvas/Map \
            --stands-out /ControlsCanvas/TutorialControls/Sprint \
            --text /ControlsCanvas/TutorialControls/Text0
        # Still playing: no level-complete panel yet.
        lacks level --scene "$scenes/gameplay.json" --stands-out /Canvas/LevelComplete/Card
        ;;
    level_complete)
        # Level 1 finished (at 20.5 s): its panel with a heading and three buttons.
        shoot complete --level 1 --wolf 0 --at 24 --input-script "$fixtures/level1_goal.txt"
        looks complete --scene "$scenes/gameplay.json" --varied \
            --stands-out /Canvas/LevelComplete/Card --text /Canvas/LevelComplete/Heading \
            --stands-out /Canvas/LevelComplete/NextButton --text /Canvas/LevelComplete/NextButton \
            --stands-out /Canvas/LevelComplete/MenuButton
        ;;
    native_ad)
        # The loading screen after the main menu, with the native ad filled: its icon and its
        # ad badge are pictures (not flat placeholder squares) beside the ad's texts.
        shoot native --at 2.4 --input-script "$fixtures/shot_native_ad.txt"
        looks native --scene "$scenes/main_menu.json" --varied \
            --stands-out /NativeAdCanvas/AdPanel --picture /NativeAdCanvas/AdPanel/Icon \
            --picture /NativeAdCanvas/AdPanel/AdChoices --text /NativeAdCanvas/AdPanel/Headline \
            --text /NativeAdCanvas/AdPanel/CallToAction
        ;;
    ad_video)
        # The simulated network's rewarded video over the level: the window's own overlay, at
        # its place on a 1280 x 720 frame (apps/timberpaw/window_overlays.cpp): the video's
        # frame, its close button and the countdown.
        shoot video --at 20 --input-script "$fixtures/shot_ad_video.txt" --trace-file "$dir/video.jsonl"
        in_order "$dir/video.jsonl" '"format":"rewarded","unit":"sim-rewarded-test","result":"opened"'
        looks video --varied --stands-out-at 280,158,720,405 --stands-out-at 844,174,140,52 \
            --text-at 844,174,140,52 --text-at 300,355,300,50
        ;;
    window)
        # The windowed game plays for its seconds on the real clock and ends by itself.
        xvfb-run -a "$exe" --seconds 2 --data-dir "$dir/data-window" --trace-file "$dir/w.jsonl" \
            >/dev/null 2>"$dir/window.err" || fail "window: exit $? ($(tail -3 "$dir/window.err"))"
        grep -q "running headless" "$dir/window.err" && fail "window: no window opened"
        grep -qE "timberpaw: [0-9]+ frames, 2\.[0-9]+ simulated seconds" "$dir/window.err" ||
            fail "window: no run summary: $(tail -3 "$dir/window.err")"
        in_order "$dir/w.jsonl" '"ev":"scene_loaded","index":0' '"ev":"quit"'
        # A screenshot that cannot be written ends the run with one clear message.
        env -u DISPLAY "$exe" --data-dir "$dir/data-bad" --screenshot "$dir/missing/x.png" \
            --at 0.1 >/dev/null 2>"$dir/bad.err" && fail "unwritable screenshot: exit 0"
        grep -q "timberpaw: cannot write the screenshot" "$dir/bad.err" ||
            fail "unwritable screenshot: $(tail -3 "$dir/bad.err")"
        # A link planted at the screenshot's path is replaced by the picture, its target kept.
        echo "keep me" >"$dir/victim"
        ln -s "$dir/victim" "$dir/link.png"
        env -u DISPLAY "$exe" --data-dir "$dir/data-link" --screenshot "$dir/link.png" \
            --at 0.1 >/dev/null 2>"$dir/link.err" || fail "linked screenshot: exit $?"
        [ "$(cat "$dir/victim")" = "keep me" ] || fail "the screenshot followed a planted link"
        [ ! -L "$dir/link.png" ] && [ "$(head -c 4 "$dir/link.png" | tail -c 3)" = "PNG" ] ||
            fail "linked screenshot: no picture in place of the link"
        ;;
    *)
        fail "unknown case $case"
        ;;
esac
echo "ok: $case"
