#!/usr/bin/env python3
"""Writes the three front-end scenes:

    content/scenes/main_menu.json       build index 0: the menu, its panels and the objects that
                                        live for the whole run (ad service, native-ad canvas,
                                        menu music)
    content/scenes/wolf_selection.json  build index 1: the four wolves and the gliding camera
    content/scenes/level_selection.json build index 2: the ten level buttons

The scenes are data; this script only saves typing the repeated parts (toggles, wolves, level
buttons, loading panels). Edit the tables below and run it again:

    python3 content/tools/front_end_scenes.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "scenes")

# Build indices: 0 and 1 are fixed in code; the loading panels name the others.
WOLF_SELECTION_SCENE = 1
LEVEL_SELECTION_SCENE = 2
GAMEPLAY_SCENE = 3

PACKAGE_NAME = "org.timberpaw.game"
INTERSTITIAL_IDS = ["sim-interstitial-test"]
# The privacy page shipped with the game, relative to the content folder.
PRIVACY_PAGE = "privacy/privacy-policy.html"


def call(obj, component, method, arg=None):
    c = {"object": obj, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def rect(position=(0, 0), size=(240, 72), anchor=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {
        "anchorMin": [anchor[0], anchor[1], 0], "anchorMax": [anchor[0], anchor[1], 0],
        "anchoredPosition": [position[0], position[1], 0], "sizeDelta": [size[0], size[1], 0]}}


def stretch():
    return {"type": "RectTransform", "fields": {
        "anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0], "sizeDelta": [0, 0, 0]}}


def button(name, calls, text="", position=(0, 0), size=(240, 72), sprite="button", active=True,
           interactable=True):
    fields = {"onClick": calls}
    if not interactable:
        fields["interactable"] = False
    o = {"name": name, "components": [
        rect(position, size),
        {"type": "Image", "fields": {"sprite": sprite}},
        {"type": "Button", "fields": fields}]}
    if text:
        o["components"].append({"type": "Label", "fields": {"text": text, "alignment": "center"}})
    if not active:
        o["active"] = False
    return o


def label(name, text, position=(0, 0), size=(600, 60), font_size=24):
    return {"name": name, "components": [rect(position, size), {"type": "Label", "fields": {
        "text": text, "fontSize": font_size, "alignment": "center"}}]}


def panel(name, children, sprite="panel"):
    return {"name": name, "panel": True, "active": False,
            "components": [stretch(), {"type": "Image", "fields": {"sprite": sprite}}],
            "children": children}


def load_screen(scene):
    return {"name": "LoadScreen", "panel": True, "active": False,
            "components": [stretch(),
                           {"type": "LoadScreen", "fields": {"sceneToLoad": scene,
                                                             "loadingImage": "Picture",
                                                             "loadingBar": "Bar"}}],
            "children": [{"name": "Picture", "active": False,
                          "components": [stretch(),
                                         {"type": "RawImage", "fields": {"texture": "loading"}}]},
                         {"name": "Bar", "components": [
                             rect((0, -300), (800, 24)),
                             {"type": "Image", "fields": {"sprite": "bar",
                                                          "fillMethod": "horizontal",
                                                          "fillAmount": 0}}]}]}


def sound(name, clip, loop=False):
    fields = {"clip": clip}
    if loop:
        fields["loop"] = True
    return {"name": name, "components": [{"type": "AudioSource", "fields": fields}]}


def camera(name, position, rotation):
    return {"name": name, "tag": "MainCamera",
            "transform": {"position": list(position), "rotation": list(rotation)},
            "components": [{"type": "Camera", "fields": {"fieldOfView": 50}}]}


def canvas(children, sort_order=0):
    return {"name": "Canvas", "layer": 5,
            "components": [{"type": "Canvas", "fields": {"sortOrder": sort_order}}],
            "children": children}


# --- main menu ------------------------------------------------------------------------------

MENU = "/Menu"


def menu_call(method, arg=None):
    return call(MENU, "MenuButtons", method, arg)


def toggle(name, setting, row):
    # The off face lies over the on face; the scene shows the on faces at first.
    y = 120 - row * 110
    return {"name": name, "components": [rect((0, y), (520, 90))], "children": [
        label("Caption", name, (-140, 0), (220, 60)),
        button("On", [menu_call("changeSettings", setting)], "On", (140, 0), (160, 72),
               sprite="toggle_on"),
        button("Off", [menu_call("changeSettings", setting)], "Off", (140, 0), (160, 72),
               sprite="toggle_off", active=False)]}


def ad_service():
    panel_path = "/NativeAdCanvas/AdPanel"
    return {"name": "AdService", "components": [{"type": "MobAdsNetwork", "fields": {
        "PackageName": PACKAGE_NAME,
        "InterstitialIds": INTERSTITIAL_IDS,
        "adNativePanel": panel_path,
        "adIcon": panel_path + "/Icon",
        "adChoices": panel_path + "/AdChoices",
        "adHeadline": panel_path + "/Headline",
        "adCallToAction": panel_path + "/CallToAction",
        "adAdvertiser": panel_path + "/Advertiser"}}]}


def native_ad_canvas():
    # Drawn over every screen while a screen enables it; the ad service fills the panel.
    return {"name": "NativeAdCanvas", "tag": "NativeAd", "layer": 5,
            "components": [{"type": "Canvas", "enabled": False, "fields": {"sortOrder": 20}},
                           {"type": "NativeAd"}],
            "children": [{"name": "AdPanel", "active": False,
                          "components": [rect((0, 0), (640, 200), (0.5, 0.15)),
                                         {"type": "Image", "fields": {"sprite": "ad_panel"}}],
                          "children": [
                              {"name": "Icon", "components": [
                                  rect((-250, 0), (120, 120)),
                                  {"type": "RawImage", "fields": {}}]},
                              {"name": "AdChoices", "components": [
                                  rect((300, 80), (30, 30)),
                                  {"type": "RawImage", "fields": {}}]},
                              label("Headline", "", (40, 50), (420, 40)),
                              label("Advertiser", "", (40, 0), (420, 30), 18),
                              label("CallToAction", "", (40, -60), (200, 50))]}]}


def main_menu():
    return {"name": "main_menu", "objects": [
        ad_service(),
        native_ad_canvas(),
        {"name": "MenuMusic", "tag": "BGMLoop", "components": [
            {"type": "AudioSource", "fields": {"clip": "music_menu", "loop": True}},
            {"type": "BGMLoop"}]},
        {"name": "Sounds", "children": [sound("Click", "click"),
                                        sound("PlayButton", "play_button")]},
        camera("MenuCamera", (0, 1.5, -6), (5, 0, 0)),
        {"name": "Menu", "components": [{"type": "MenuButtons", "fields": {
            "PrivPolicy": "/Canvas/PrivacyPanel",
            "SettingsPanel": "/Canvas/SettingsPanel",
            "ExitPanel": "/Canvas/ExitPanel",
            "loadScreen": "/Canvas/LoadScreen",
            "MusicOnBtn": "/Canvas/SettingsPanel/Music/On",
            "MusicOffBtn": "/Canvas/SettingsPanel/Music/Off",
            "SoundOnBtn": "/Canvas/SettingsPanel/Sound/On",
            "SoundOffBtn": "/Canvas/SettingsPanel/Sound/Off",
            "VibOnBtn": "/Canvas/SettingsPanel/Vibration/On",
            "VibOffBtn": "/Canvas/SettingsPanel/Vibration/Off",
            "NormalSounds": "/Sounds/Click",
            "playBtn": "/Sounds/PlayButton",
            "privacyPolicyUrl": PRIVACY_PAGE}}]},
        canvas([
            label("Title", "Timberpaw", (0, 260), (800, 120), 72),
            {"name": "MainButtons", "components": [stretch()], "children": [
                button("PlayButton", [menu_call("Play")], "Play", (0, 60), (320, 96)),
                button("SettingsButton", [menu_call("showSettings")], "Settings", (0, -60)),
                button("RateButton", [menu_call("Rate")], "Rate", (-180, -170), (200, 64)),
                button("PrivacyButton", [menu_call("privClicked")], "Privacy", (180, -170),
                       (200, 64))]},
            panel("SettingsPanel", [
                label("Heading", "Settings", (0, 240), (600, 80), 40),
                toggle("Sound", 0, 0),
                toggle("Music", 1, 1),
                toggle("Vibration", 2, 2),
                button("CloseButton", [menu_call("closeSettings")], "Close", (0, -250))]),
            panel("PrivacyPanel", [
                label("Heading", "Your privacy", (0, 240), (800, 80), 40),
                label("PolicyText",
                      "Timberpaw keeps your settings and progress on this computer. With your "
                      "consent it also records what happens in the game, on this computer only, "
                      "and shows ads from a simulated local network.", (0, 80), (900, 200)),
                button("LinkButton", [menu_call("VisitWeb")], "Read the privacy policy",
                       (0, -90), (420, 64)),
                button("AcceptButton", [menu_call("PrivAccepted")], "Accept", (0, -220),
                       (320, 96))]),
            panel("ExitPanel", [
                label("Question", "Leave the game?", (0, 80), (700, 80), 40),
                button("YesButton", [menu_call("Exit")], "Yes", (-160, -80)),
                button("NoButton", [menu_call("dontExit")], "No", (160, -80))]),
            load_screen(WOLF_SELECTION_SCENE)])]}


# --- wolf selection -------------------------------------------------------------------------

WOLVES = "/WolfSelection"
# The wolves stand in a row along x, facing the camera; each viewing position is the camera's
# place for one wolf, so the camera glides along the row.
WOLF_SPACING = 6
VIEW_HEIGHT = 1.6
VIEW_DISTANCE = 5


def wolf_call(method, arg=None):
    return call(WOLVES, "wolfSelection", method, arg)


def wolf_selection():
    views = ["/ViewingPositions/Wolf%d" % i for i in range(4)]
    return {"name": "wolf_selection", "objects": [
        {"name": "Sounds", "children": [sound("Click", "click"), sound("Arrow", "arrow")]},
        camera("WolfCamera", (0, VIEW_HEIGHT, -VIEW_DISTANCE), (10, 0, 0)),
        {"name": "Wolves", "children": [
            {"name": "Wolf%d" % i,
             "transform": {"position": [i * WOLF_SPACING, 0, 0], "rotation": [0, 180, 0]}}
            for i in range(4)]},
        {"name": "ViewingPositions", "children": [
            {"name": "Wolf%d" % i,
             "transform": {"position": [i * WOLF_SPACING, VIEW_HEIGHT, -VIEW_DISTANCE]}}
            for i in range(4)]},
        {"name": "WolfSelection", "components": [{"type": "wolfSelection", "fields": {
            "cam": "/WolfCamera",
            "camPos": views,
            "rightBtn": "/Canvas/RightArrow",
            "leftBtn": "/Canvas/LeftArrow",
            "playBtn": "/Canvas/PlayButton",
            "loadScreen": "/Canvas/LoadScreen",
            "normalBtnSound": "/Sounds/Click",
            "arrowBtnSound": "/Sounds/Arrow"}}]},
        canvas([
            label("Title", "Choose your wolf", (0, 300), (800, 80), 48),
            button("LeftArrow", [wolf_call("leftArrow")], "<", (-520, 0), (110, 110)),
            button("RightArrow", [wolf_call("rightArrow")], ">", (520, 0), (110, 110)),
            button("PlayButton", [wolf_call("play")], "Play", (0, -280), (320, 96),
                   interactable=False),
            button("BackButton", [wolf_call("backBtn")], "Back", (-520, 300), (160, 64)),
            load_screen(LEVEL_SELECTION_SCENE)])]}


# --- level selection ------------------------------------------------------------------------

LEVELS = "/LevelSelection"


def level_call(method, arg=None):
    return call(LEVELS, "LevelSelection", method, arg)


def level_button(n):
    # Two rows of five.
    column = (n - 1) % 5
    row = (n - 1) // 5
    return button("Level%d" % n, [level_call("LevelSelected", n)], str(n),
                  (-400 + column * 200, 80 - row * 200), (150, 150), sprite="level_button")


def level_selection():
    return {"name": "level_selection", "objects": [
        {"name": "Sounds", "children": [sound("Click", "click"),
                                        sound("LevelSelect", "level_select")]},
        camera("LevelCamera", (0, 1.5, -6), (5, 0, 0)),
        {"name": "LevelSelection", "components": [{"type": "LevelSelection", "fields": {
            "LoadScreen": "/Canvas/LoadScreen",
            "LevelSelectSound": "/Sounds/LevelSelect",
            "normalSound": "/Sounds/Click"}}]},
        canvas([
            label("Title", "Choose a level", (0, 300), (800, 80), 48),
            {"name": "Levels", "components": [stretch()],
             "children": [level_button(n) for n in range(1, 11)]},
            button("BackButton", [level_call("BackBtn")], "Back", (-520, 300), (160, 64)),
            load_screen(GAMEPLAY_SCENE)])]}


def write(name, scene):
    with open(os.path.join(SCENES, name), "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


def main():
    write("main_menu.json", main_menu())
    write("wolf_selection.json", wolf_selection())
    write("level_selection.json", level_selection())


if __name__ == "__main__":
    main()
