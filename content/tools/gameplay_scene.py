#!/usr/bin/env python3
"""Writes content/scenes/gameplay.json, the gameplay scene: the registry, the manager, the
panels, the controls, the four wolves, the ten start points and the ten levels.

The scene is data; this script only saves typing the repeated parts (ten start points, ten
levels, four wolves, the HUD, the controls and the dialogs, in the look front_end_scenes.py
defines). Edit the tables below and run it again:

    python3 content/tools/gameplay_scene.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scenes", "gameplay.json")

from gameplay_levels import (MANAGER, call, companions, levels, markers_canvas, start_points,
                             wolves)
from front_end_scenes import (WOLF_PICTURES, BOTTOM_LEFT, BOTTOM_RIGHT, CENTRE, LEFT, MARGIN, SOFT_TEXT, TITLE,
                              TOP, TOP_LEFT, TOP_RIGHT, button, image, label, load_screen, panel,
                              plate, rect, stretch, text)


# --- the HUD and the on-screen controls ------------------------------------------------------
# Laid out on the 1280 x 720 reference screen, y up: the health bar top-left, the clock
# top-centre, the coins, story and pause buttons top-right, the minimap bottom-left and the
# action buttons in a thumb's reach bottom-right. Dialogs come from front_end_scenes.panel.

ATTACK_COLOR = [0.86, 0.30, 0.22, 0.92]
SPRINT_COLOR = [0.22, 0.52, 0.86, 0.92]
SUPER_COLOR = [1.0, 0.76, 0.24, 0.95]
CONTROL_RIM = [0.04, 0.05, 0.07, 0.5]
# Dialogs shown with the native ad at the bottom of the screen sit higher, clear of it.
ABOVE_AD = 70

# Centres of the round controls from the bottom-right corner, and their diameters.
ATTACK = ((-130, 130), 170)
SPRINT = ((-310, 95), 120)
SUPER1 = ((-290, 255), 104)
SUPER2 = ((-135, 320), 104)
SUPER_FACE = 92
PAUSE = ((-MARGIN, -MARGIN), (72, 72))
STORY = ((-MARGIN - 72 - 12, -MARGIN), (120, 72))
RESET = ((-MARGIN - 72 - 12, -MARGIN - 72 - 12), (120, 56))


def gbutton(name, *calls, caption="", position=(0, 0), size=(300, 72), secondary=False,
            anchor=CENTRE, active=True, extra=None, font_size=None):
    """A gameplay button bound to the game manager's methods, with its caption."""
    o = button(name, list(calls), caption, position, size, secondary=secondary,
               anchor=anchor, font_size=font_size, active=active)
    if extra:
        o["components"].extend(extra)
    return o


def round_control(name, centre, diameter, color, caption, font_size, extra=(), children=()):
    """A round on-screen control: a dark rim, a coloured face and its caption; extra components
    (its OnScreenButton, a Button) go on the control itself, which takes the pointer."""
    return {"name": name, "components": [
        rect(centre, (diameter, diameter), BOTTOM_RIGHT, CENTRE), image("circle", CONTROL_RIM),
        *extra],
        "children": list(children) + [
            {"name": "Face", "components": [stretch(diameter * 0.055), image("circle", color)]},
            {"name": "Caption", "components": [text(caption, font_size)]}]}


def super_back(key, centre):
    """The dark disc behind a super-attack button, drawn before it, so the part still
    recharging shows as a shadow."""
    return {"name": key + "Back", "components": [
        rect(centre, (SUPER1[1], SUPER1[1]), BOTTOM_RIGHT, CENTRE), image("circle", CONTROL_RIM)]}


def super_button(key, centre):
    """A super-attack button: its image fills as it recharges; the hint shows in level 1."""
    return {"name": key, "components": [
        rect(centre, (SUPER_FACE, SUPER_FACE), BOTTOM_RIGHT, CENTRE),
        image("circle", SUPER_COLOR, fillMethod="radial", fillAmount=1),
        {"type": "OnScreenButton", "fields": {"buttonName": key}},
        {"type": "superAttack", "fields": {"attackKey": key,
                                           "attackEffect": "/Effects/SuperStrike"}}],
        # The hint stays the first child: the super attack hides it outside level 1.
        "children": [label("Hint", "Super attack", (0, 72), (180, 30), 20),
                     {"name": "Caption", "components": [text("Super " + key[-1], 20,
                                                             [0.20, 0.11, 0.03, 1])]}]}


def tutorial_text(name, value):
    """A line of the tutorial on a dark plate above the middle of the screen; the tutorial
    shows one at a time."""
    return {"name": name, "active": False, "components": [
        rect((0, 170), (760, 72)), image("panel"), text(value, 30)]}


def controls():
    return {"name": "Controls", "components": [stretch()], "children": [
        gbutton("Pause", call("Pause"), caption="II", position=PAUSE[0], size=PAUSE[1],
                anchor=TOP_RIGHT, font_size=34),
        gbutton("Story", call("showStory"), caption="Story", position=STORY[0], size=STORY[1],
                anchor=TOP_RIGHT, font_size=28),
        gbutton("Reset", call("Reset"), caption="Reset", position=RESET[0], size=RESET[1],
                secondary=True, anchor=TOP_RIGHT, font_size=24),
        round_control("Attack", *ATTACK, ATTACK_COLOR, "Attack", 30,
                      extra=[{"type": "OnScreenButton", "fields": {"buttonName": "Attack"}}]),
        round_control("Sprint", *SPRINT, SPRINT_COLOR, "Sprint", 24,
                      extra=[{"type": "OnScreenButton", "fields": {"buttonName": "Sprint"}}]),
        super_back("Super1", SUPER1[0]),
        super_button("Super1", SUPER1[0]),
        super_back("Super2", SUPER2[0]),
        super_button("Super2", SUPER2[0])]}


def tutorial_controls():
    # The same controls in the same places, each reporting its first press to the tutorial.
    def press(i):
        return call("buttonPressed", i, "/Levels/Level1/Tutorial", "tutorial")

    def taught(i):
        return {"type": "Button", "fields": {"onClick": [press(i)]}}

    return {"name": "TutorialControls", "active": False, "components": [stretch()], "children": [
        round_control("Sprint", *SPRINT, SPRINT_COLOR, "Sprint", 24, extra=[
            {"type": "OnScreenButton", "fields": {"buttonName": "Sprint"}}, taught(0)]),
        round_control("Attack", *ATTACK, ATTACK_COLOR, "Attack", 30, extra=[
            {"type": "OnScreenButton", "fields": {"buttonName": "Attack"}}, taught(1)]),
        gbutton("Pause", call("Pause"), press(2), caption="II", position=PAUSE[0],
                size=PAUSE[1], anchor=TOP_RIGHT, font_size=34),
        gbutton("Story", call("showStory"), press(3), caption="Story", position=STORY[0],
                size=STORY[1], anchor=TOP_RIGHT, font_size=28),
        # The last control the tutorial brings in: the first super attack, its disc and all.
        {"name": "Super", "components": [stretch()], "children": [
            super_back("Super1", SUPER1[0]), super_button("Super1", SUPER1[0])]},
        tutorial_text("Text0", "Hold Sprint to run."),
        tutorial_text("Text1", "Press Attack to strike."),
        tutorial_text("Text2", "Pause stops the game."),
        tutorial_text("Text3", "Story shows your task again."),
        tutorial_text("Text4", "Well done. Now go!")]}


def hud():
    coins_right = -(MARGIN + 72 + 12 + 120 + 16)
    return {"name": "HUD", "components": [stretch()], "children": [
        plate("ClockPlate", (0, -16), (190, 64), TOP),
        {"name": "Clock", "components": [
            rect((0, -16), (190, 64), TOP), text("", 40, traced=True),
            {"type": "Timer", "fields": {"timeText": "."}}]},
        {"name": "CountdownText", "components": [
            rect((0, 40), (600, 220)), text("", 150, TITLE, traced=True)]},
        plate("CoinsPlate", (coins_right, -MARGIN), (230, 72), TOP_RIGHT),
        gbutton("CoinsButton", call("WatchAdForCoins", obj="/Coins", component="RewardedCoins"),
                caption="+", position=(coins_right - 230 + 8 + 64, -MARGIN - 8), size=(64, 56),
                anchor=TOP_RIGHT, font_size=36),
        {"name": "CoinsLabel", "components": [
            rect((coins_right - 12, -MARGIN), (140, 72), TOP_RIGHT),
            text("0 $", 32, TITLE, alignment="right")]},
        {"name": "HealthBar", "components": [
            rect((MARGIN + 56, -MARGIN - 21), (300, 30), TOP_LEFT),
            {"type": "Slider", "fields": {"value": 1, "traced": True}}],
         # The portrait of the wolf being played, beside its health.
         "children": [{"name": "Icon", "components": [
             rect((-8, 0), (60, 60), LEFT, (1, 0.5)), image(WOLF_PICTURES[0]),
             {"type": "changeRenderer", "fields": {"images": WOLF_PICTURES}}]}]}]}


def minimap():
    return {"name": "MiniMapCanvas", "components": [{"type": "Canvas", "fields": {"sortOrder": 1}}],
            "children": [{"name": "Map", "components": [
                rect((MARGIN, MARGIN), (210, 210), BOTTOM_LEFT),
                {"type": "RawImage", "fields": {"texture": "minimap"}}]}]}


def menu_dialog(name, heading, buttons, y=ABOVE_AD, message=None, message_name="Message",
                traced=False):
    """A dialog of stacked buttons under a heading, the first one the main choice, with an
    optional message line between them (traced: its changes go to the trace). The card grows
    with what it holds."""
    lines = (1 if message is not None else 0) + len(buttons)
    height = 112 + lines * 90 + 30
    cursor = height / 2 - 112  # the top of the room below the heading
    rows = []
    if message is not None:
        line = label(message_name, message, (0, cursor - 36), (440, 72), 26, SOFT_TEXT)
        if traced:
            line["components"][1]["fields"]["traced"] = True
        rows.append(line)
        cursor -= 90
    for i, (bname, caption, calls) in enumerate(buttons):
        rows.append(gbutton(bname, *calls, caption=caption, position=(0, cursor - 36),
                            secondary=i > 0))
        cursor -= 90
    return panel(name, rows, card=(480, height), heading=heading, y=y)


def choice_dialog(name, heading, message_name, message, yes, no, y=ABOVE_AD):
    """A question with its answers side by side: the main one on the left, where keyboard
    focus starts (reading order), the quieter one on the right."""
    children = [label(message_name, message, (0, 20), (520, 110), 28)]
    if no is not None:
        children.append(gbutton(yes[0], *yes[2], caption=yes[1], position=(-135, -105),
                                size=(250, 72)))
        children.append(gbutton(no[0], *no[2], caption=no[1], position=(135, -105),
                                size=(250, 72), secondary=True))
    else:
        children.append(gbutton(yes[0], *yes[2], caption=yes[1], position=(0, -105),
                                size=(250, 72)))
    return panel(name, children, card=(620, 360), heading=heading, y=y)


def story_panel():
    return panel("StoryPanel", [
        {"name": "TaskText", "components": [
            rect((0, 5), (760, 260)), text("", 30, alignment="left"),
            {"type": "BookReadingScript"}]},
        gbutton("OkButton", call("DestOk"), call("startLocomotion", component="eventMethods"),
                caption="OK", position=(0, -170), size=(240, 72))],
        card=(860, 480), heading="Your task", y=0)


def super_strike():
    """The strike effect copied at each super attack: a burst of light on the ground whose box
    is the strike volume."""
    return {"name": "SuperStrike", "tag": "SuperAttack", "active": False, "components": [
        {"type": "BoxCollider", "fields": {"size": [4, 3, 4], "center": [0, 1.5, 0],
                                           "isTrigger": True}},
        {"type": "MeshRenderer", "fields": {"shape": "cylinder", "size": [4, 0.2, 4],
                                            "color": [1.0, 0.85, 0.3, 0.8], "castShadows": False}},
        {"type": "AudioSource", "fields": {"clip": "super_attack", "playOnAwake": True,
                                           "spatial": True}}],
        "children": [{"name": "Glow", "components": [{"type": "MeshRenderer", "fields": {
            "shape": "cone", "size": [2.5, 3, 2.5], "offset": [0, 1.5, 0],
            "color": [1.0, 0.6, 0.2, 0.6], "castShadows": False}}]}]}


def scene():
    return {"name": "gameplay", "objects": [
        {"name": "Registry", "components": [{"type": "GamePlayReferences", "fields": {
            "Players": ["/Wolves/Wolf%d" % i for i in range(4)],
            "companions": ["/Companions/Fox"],
            "PlayerPos": ["/StartPoints/Level%d" % n for n in range(1, 11)],
            "Levels": ["/Levels/Level%d" % n for n in range(1, 11)],
            "freeLookCamera": "/CameraRig",
            "slider": "/Canvas/HUD/HealthBar",
            "controls": "/ControlsCanvas",
            "miniMap": "/MiniMapCanvas",
            "levelComplete": "/Canvas/LevelComplete",
            "lastLevelComplete": "/Canvas/LastLevelComplete",
            "levelFailed": "/Canvas/LevelFailed",
            "pausePanel": "/Canvas/PausePanel",
            "rateUsPanel": "/Canvas/RateUs",
            "watchAdRevive": "/Canvas/WatchAdRevive",
            "noInternet": "/Canvas/NoInternet",
            "storyPanel": "/Canvas/StoryPanel",
            "taskText": "/Canvas/StoryPanel/TaskText",
            "menuLoadScreen": "/Canvas/MenuLoadScreen",
            "restartLoadScreen": "/Canvas/RestartLoadScreen"}}]},
        {"name": "Sounds", "children": [
            {"name": "GamePlayMusic", "components": [{"type": "AudioSource", "fields": {
                "clip": "music_forest", "loop": True}}]},
            {"name": "Click", "components": [{"type": "AudioSource", "fields": {"clip": "click"}}]},
            {"name": "LevelComplete", "components": [{"type": "AudioSource", "fields": {
                "clip": "level_complete"}}]},
            {"name": "LevelFailed", "components": [{"type": "AudioSource", "fields": {
                "clip": "level_failed"}}]},
            {"name": "JungleAmbience", "components": [{"type": "AudioSource", "fields": {
                "clip": "ambience_forest", "loop": True, "playOnAwake": True, "volume": 0.5}}]}]},
        {"name": "GameManager", "components": [
            {"type": "GamePlayManager", "fields": {"reasonText": "/Canvas/LevelFailed/Reason"}},
            {"type": "GamePlayBtns"},
            {"type": "eventMethods"},
            {"type": "SoundController", "fields": {
                "gamePlayBGM": "/Sounds/GamePlayMusic",
                "normalBtnSound": "/Sounds/Click",
                "levelCompleteSound": "/Sounds/LevelComplete",
                "levelFailedSound": "/Sounds/LevelFailed",
                "jungleAmbience": "/Sounds/JungleAmbience"}}]},
        {"name": "Coins", "components": [{"type": "RewardedCoins", "fields": {
            "watchAdForCoins": "/Canvas/WatchAdForCoins",
            "noInternet": "/Canvas/CoinsNoInternet",
            "normalBtnSound": "/Sounds/Click"}}]},
        {"name": "Wallet", "components": [{"type": "ManageCoins", "fields": {
            "showCoins": "/Canvas/HUD/CoinsLabel"}}]},
        {"name": "CameraRig", "tag": "MainCamera", "active": False,
         "components": [{"type": "Camera", "fields": {"fieldOfView": 60}},
                        {"type": "ChaseCamera"}]},
        {"name": "Wolves", "children": wolves()},
        {"name": "Companions", "children": companions()},
        {"name": "Effects", "children": [super_strike()]},
        {"name": "StartPoints", "children": start_points()},
        {"name": "Levels", "children": levels()},
        {"name": "ControlsCanvas", "components": [{"type": "Canvas", "fields": {"sortOrder": 1}}],
         "children": [controls(), tutorial_controls()]},
        markers_canvas(),
        minimap(),
        {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"sortOrder": 2}}],
         "children": [
            hud(),
            story_panel(),
            menu_dialog("PausePanel", "Paused", [
                ("ResumeButton", "Resume", [call("Resume")]),
                ("RestartButton", "Restart", [call("Restart")]),
                ("MenuButton", "Menu", [call("Menu")])]),
            menu_dialog("LevelComplete", "Level complete!", [
                ("NextButton", "Next level", [call("NextLevel")]),
                ("RestartButton", "Restart", [call("Restart")]),
                ("MenuButton", "Menu", [call("Menu")])]),
            menu_dialog("LastLevelComplete", "You did it!", [
                ("RestartButton", "Restart", [call("Restart")]),
                ("MenuButton", "Menu", [call("Menu")])],
                message="Every level is complete and the whole pack is fed."),
            # The reason line is filled in by the game manager when the panel opens.
            menu_dialog("LevelFailed", "Level failed", [
                ("ReviveButton", "Revive", [call("WatchAddRevive")]),
                ("RestartButton", "Restart", [call("Restart")]),
                ("MenuButton", "Menu", [call("Menu")])],
                message="", message_name="Reason", traced=True),
            choice_dialog("RateUs", "Enjoying Timberpaw?", "Message",
                          "Tell us what you think with a rating.",
                          ("RateButton", "Rate", [call("RateUs")]),
                          ("LaterButton", "Later", [call("RateLater")])),
            choice_dialog("WatchAdRevive", "Keep going?", "Offer",
                          "Watch a short video to get back on your paws?",
                          ("WatchButton", "Watch video", [call("ShowRewardedAdRevive")]),
                          ("DeclineButton", "No thanks", [call("NoWatchAdBtn")])),
            choice_dialog("NoInternet", "Sorry", "Message",
                          "No video is available right now.",
                          ("OkButton", "OK", [call("NoInterOk")]), None),
            choice_dialog("WatchAdForCoins", "Free coins", "Offer",
                          "Watch a short video for 100 coins?",
                          ("WatchButton", "Watch video", [call("ShowRewardedAd", obj="/Coins",
                                                                component="RewardedCoins")]),
                          ("LaterButton", "No thanks", [call("watchLater", obj="/Coins",
                                                              component="RewardedCoins")]),
                          y=0),
            choice_dialog("CoinsNoInternet", "Sorry", "Message",
                          "No video is available right now.",
                          ("OkButton", "OK", [call("noInternetOk", obj="/Coins",
                                                    component="RewardedCoins")]), None, y=0),
            load_screen(0, "MenuLoadScreen"),
            load_screen(3, "RestartLoadScreen")]}]}


def main():
    with open(OUT, "w") as f:
        json.dump(scene(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
