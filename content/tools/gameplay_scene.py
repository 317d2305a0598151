#!/usr/bin/env python3
"""Writes content/scenes/gameplay.json, the gameplay scene: the registry, the manager, the
panels, the controls, the four wolves, the ten start points and the ten levels.

The scene is data; this script only saves typing the repeated parts (ten start points, ten
levels, four wolves). Edit the tables below and run it again:

    python3 content/tools/gameplay_scene.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scenes", "gameplay.json")

from gameplay_levels import MANAGER, call, levels, start_points, terrain, wolves


def button(name, *calls, active=True, extra=None):
    o = {"name": name, "components": [{"type": "RectTransform"},
                                      {"type": "Button", "fields": {"onClick": list(calls)}}]}
    if extra:
        o["components"].extend(extra)
    if not active:
        o["active"] = False
    return o


def label(name, text="", traced=False, extra=None):
    fields = {"text": text}
    if traced:
        fields["traced"] = True
    o = {"name": name, "components": [{"type": "RectTransform"},
                                      {"type": "Label", "fields": fields}]}
    if extra:
        o["components"].extend(extra)
    return o


def panel(name, children, active=False):
    return {"name": name, "panel": True, "active": active,
            "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"sprite": "panel"}}],
            "children": children}


def load_screen(name, scene):
    return {"name": name, "panel": True, "active": False,
            "components": [{"type": "RectTransform"},
                           {"type": "LoadScreen", "fields": {"sceneToLoad": scene,
                                                             "loadingImage": "Picture",
                                                             "loadingBar": "Bar"}}],
            "children": [{"name": "Picture", "active": False,
                          "components": [{"type": "RawImage", "fields": {"texture": "loading"}}]},
                         {"name": "Bar", "components": [{"type": "Image", "fields": {
                             "sprite": "bar", "fillMethod": "horizontal", "fillAmount": 0}}]}]}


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
            {"type": "GamePlayManager"},
            {"type": "GamePlayBtns"},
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
        terrain(),
        {"name": "CameraRig", "tag": "MainCamera", "active": False,
         "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
        {"name": "Wolves", "children": wolves()},
        {"name": "Companions", "children": [{"name": "Fox", "active": False}]},
        {"name": "StartPoints", "children": start_points()},
        {"name": "Levels", "children": levels()},
        {"name": "ControlsCanvas", "components": [{"type": "Canvas", "fields": {"sortOrder": 1}}],
         "children": [
             {"name": "Controls", "components": [{"type": "RectTransform"}], "children": [
                 button("Pause", call("Pause")),
                 button("Story", call("showStory")),
                 {"name": "Attack", "components": [{"type": "RectTransform"},
                                                   {"type": "OnScreenButton", "fields": {"buttonName": "Attack"}}]},
                 {"name": "Sprint", "components": [{"type": "RectTransform"},
                                                   {"type": "OnScreenButton", "fields": {"buttonName": "Sprint"}}]}]},
             {"name": "TutorialControls", "active": False, "components": [{"type": "RectTransform"}],
              "children": [
                  {"name": "Sprint", "components": [
                      {"type": "RectTransform"},
                      {"type": "OnScreenButton", "fields": {"buttonName": "Sprint"}},
                      {"type": "Button", "fields": {"onClick": [call("buttonPressed", 0, "/Levels/Level1/Tutorial", "tutorial")]}}]},
                  {"name": "Attack", "components": [
                      {"type": "RectTransform"},
                      {"type": "OnScreenButton", "fields": {"buttonName": "Attack"}},
                      {"type": "Button", "fields": {"onClick": [call("buttonPressed", 1, "/Levels/Level1/Tutorial", "tutorial")]}}]},
                  button("Pause", call("Pause"), call("buttonPressed", 2, "/Levels/Level1/Tutorial", "tutorial")),
                  button("Story", call("showStory"), call("buttonPressed", 3, "/Levels/Level1/Tutorial", "tutorial")),
                  {"name": "Super", "components": [{"type": "RectTransform"},
                                                   {"type": "OnScreenButton", "fields": {"buttonName": "Super1"}}]},
                  label("Text0", "Hold Sprint to run."),
                  label("Text1", "Press Attack to strike."),
                  label("Text2", "Pause stops the game."),
                  label("Text3", "Story shows your task again."),
                  label("Text4", "Well done. Now go!")]}]},
        {"name": "MiniMapCanvas", "components": [{"type": "Canvas", "fields": {"sortOrder": 1}}],
         "children": [{"name": "Map", "components": [{"type": "RectTransform"},
                                                     {"type": "RawImage", "fields": {"texture": "minimap"}}]}]},
        {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"sortOrder": 2}}], "children": [
            {"name": "HUD", "components": [{"type": "RectTransform"}], "children": [
                label("Clock", "", traced=True, extra=[{"type": "Timer", "fields": {"timeText": "."}}]),
                label("CountdownText", "", traced=True),
                button("CoinsButton", call("WatchAdForCoins", obj="/Coins", component="RewardedCoins")),
                label("CoinsLabel", "0 $"),
                {"name": "HealthBar", "components": [{"type": "RectTransform"},
                                                     {"type": "Slider", "fields": {"value": 1}}]}]},
            panel("StoryPanel", [
                label("TaskText", "", extra=[{"type": "BookReadingScript"}]),
                button("OkButton", call("DestOk"))]),
            panel("PausePanel", [button("ResumeButton", call("Resume")),
                                 button("RestartButton", call("Restart")),
                                 button("MenuButton", call("Menu"))]),
            panel("LevelComplete", [button("NextButton", call("NextLevel")),
                                    button("RestartButton", call("Restart")),
                                    button("MenuButton", call("Menu"))]),
            panel("LastLevelComplete", [button("RestartButton", call("Restart")),
                                        button("MenuButton", call("Menu"))]),
            panel("LevelFailed", [button("ReviveButton", call("WatchAddRevive")),
                                  button("RestartButton", call("Restart")),
                                  button("MenuButton", call("Menu"))]),
            panel("RateUs", [button("RateButton", call("RateUs")),
                             button("LaterButton", call("RateLater"))]),
            panel("WatchAdRevive", [label("Offer", "Watch a short video to get back on your paws?"),
                                    button("WatchButton", call("ShowRewardedAdRevive")),
                                    button("DeclineButton", call("NoWatchAdBtn"))]),
            panel("NoInternet", [label("Message", "No video is available right now."),
                                 button("OkButton", call("NoInterOk"))]),
            panel("WatchAdForCoins", [label("Offer", "Watch a short video for 100 coins?"),
                                      button("WatchButton", call("ShowRewardedAd", obj="/Coins",
                                                                 component="RewardedCoins")),
                                      button("LaterButton", call("watchLater", obj="/Coins",
                                                                 component="RewardedCoins"))]),
            panel("CoinsNoInternet", [label("Message", "No video is available right now."),
                                      button("OkButton", call("noInternetOk", obj="/Coins",
                                                              component="RewardedCoins"))]),
            load_screen("MenuLoadScreen", 0),
            load_screen("RestartLoadScreen", 3)]}]}


def main():
    with open(OUT, "w") as f:
        json.dump(scene(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
