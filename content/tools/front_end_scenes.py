#!/usr/bin/env python3
"""Writes the three front-end scenes:

    content/scenes/main_menu.json       build index 0: the menu, its panels and the objects that
                                        live for the whole run (ad service, native-ad canvas,
                                        menu music)
    content/scenes/wolf_selection.json  build index 1: the four wolves and the gliding camera
    content/scenes/level_selection.json build index 2: the ten level buttons

The scenes are data; this script only saves typing the repeated parts (toggles, wolves, level
buttons, loading panels, dialogs). It also holds the look every screen shares (colours, anchors,
buttons with captions, dialogs on a dimmed backdrop), which content/tools/gameplay_scene.py
uses too. Edit the tables below and run it again:

    python3 content/tools/front_end_scenes.py
"""
import json
import os

from gameplay_creatures import WOLVES, wolf_model

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "scenes")

# Build indices: 0 and 1 are fixed in code; the loading panels name the others.
WOLF_SELECTION_SCENE = 1
LEVEL_SELECTION_SCENE = 2
GAMEPLAY_SCENE = 3

# The portrait of each wolf, in wolf-index order (the UI draws them in each wolf's coat).
WOLF_PICTURES = ["wolf_" + w["name"] for w in WOLVES]

PACKAGE_NAME = "org.timberpaw.game"
# The game's web page, where the rate button sends a player on the desktop (no store app there).
RATE_PAGE = "https://timberpaw.example/"
INTERSTITIAL_IDS = ["sim-interstitial-test"]
# The privacy page shipped with the game, relative to the content folder.
PRIVACY_PAGE = "privacy/privacy-policy.html"


def call(obj, component, method, arg=None):
    c = {"object": obj, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


# --- the look shared by every screen ----------------------------------------------------------
# Layout is in units of the 1280 x 720 reference screen, y up. Centred things (titles, dialogs,
# button rows) hang from the centre of their parent; corner things (the back button, the HUD)
# hang from their corner with a margin, so a wider or taller window spreads them apart.

MARGIN = 24
TEXT = [0.97, 0.96, 0.93, 1]        # warm white for body text and captions
SOFT_TEXT = [0.80, 0.83, 0.87, 1]   # quieter lines: subtitles, small print
TITLE = [1.0, 0.84, 0.50, 1]        # warm gold for headings
ON_ACCENT = [1, 1, 1, 1]            # captions on the amber buttons
BACKDROP = [0.02, 0.03, 0.06, 0.78]  # dims the screen behind an open dialog
SECONDARY = [0.60, 0.56, 0.54, 1]   # tints the amber button darker for the quieter choice

TOP_LEFT = (0, 1)
TOP = (0.5, 1)
TOP_RIGHT = (1, 1)
LEFT = (0, 0.5)
CENTRE = (0.5, 0.5)
RIGHT = (1, 0.5)
BOTTOM_LEFT = (0, 0)
BOTTOM = (0.5, 0)
BOTTOM_RIGHT = (1, 0)


def rect(position=(0, 0), size=(240, 72), anchor=CENTRE, pivot=None):
    """A fixed-size element pinned to one point of its parent. The pivot defaults to the
    anchor, so an element anchored to a corner or edge keeps position as its margin from it."""
    pivot = anchor if pivot is None else pivot
    return {"type": "RectTransform", "fields": {
        "anchorMin": [anchor[0], anchor[1], 0], "anchorMax": [anchor[0], anchor[1], 0],
        "pivot": [pivot[0], pivot[1], 0],
        "anchoredPosition": [position[0], position[1], 0], "sizeDelta": [size[0], size[1], 0]}}


def stretch(inset=0):
    """Covers the parent, inset pixels in from each edge."""
    return {"type": "RectTransform", "fields": {
        "anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0], "sizeDelta": [-2 * inset, -2 * inset, 0]}}


def text(value, font_size=28, color=TEXT, alignment="center", traced=False):
    fields = {"text": value, "fontSize": font_size, "color": color, "alignment": alignment}
    if traced:
        fields["traced"] = True
    return {"type": "Label", "fields": fields}


def image(sprite, color=None, **fields):
    f = {"sprite": sprite}
    if color is not None:
        f["color"] = color
    f.update(fields)
    return {"type": "Image", "fields": f}


def button(name, calls, text_="", position=(0, 0), size=(240, 72), sprite="button", active=True,
           interactable=True, secondary=False, font_size=None, anchor=CENTRE, pivot=None,
           color=None):
    """A button with its caption. The caption is the button's own Label, so it is drawn in the
    bold face and greys out with the button while it cannot be pressed."""
    fields = {"onClick": calls}
    if not interactable:
        fields["interactable"] = False
    tint = color if color is not None else (SECONDARY if secondary else None)
    o = {"name": name, "components": [rect(position, size, anchor, pivot), image(sprite, tint),
                                      {"type": "Button", "fields": fields}]}
    if text_:
        if font_size is None:
            font_size = max(22, min(40, int(size[1] * 0.42)))
        o["components"].append(text(text_, font_size, ON_ACCENT))
    if not active:
        o["active"] = False
    return o


def label(name, value, position=(0, 0), size=(600, 60), font_size=28, color=TEXT,
          alignment="center", anchor=CENTRE, pivot=None):
    return {"name": name, "components": [rect(position, size, anchor, pivot),
                                         text(value, font_size, color, alignment)]}


def traced_label(obj):
    """The label object with its text changes reported in the trace."""
    obj["components"][1]["fields"]["traced"] = True
    return obj


def title(name, value, position=(0, 0), size=(800, 80), font_size=48, anchor=CENTRE):
    return label(name, value, position, size, font_size, TITLE, anchor=anchor)


def plate(name, position=(0, 0), size=(240, 72), anchor=CENTRE, pivot=None, sprite="panel",
          color=None):
    """A picture behind other elements: a dark card, a dimmed background."""
    return {"name": name, "components": [rect(position, size, anchor, pivot), image(sprite, color)]}


def shifted(obj, dy):
    """The object moved up by dy pixels (its RectTransform's anchoredPosition)."""
    for c in obj.get("components", []):
        if c["type"] == "RectTransform":
            p = c["fields"].setdefault("anchoredPosition", [0, 0, 0])
            c["fields"]["anchoredPosition"] = [p[0], p[1] + dy, 0]
    return obj


def panel(name, children, card=(640, 400), heading=None, y=0, sprite="panel", active=False):
    """A dialog: a backdrop over the whole screen that dims what is behind it and keeps the
    pointer off it, a dark card of the given size centred y pixels above the middle, an
    optional gold heading at the top of the card, then the children, placed relative to the
    card's centre."""
    parts = [plate("Card", (0, y), card, sprite=sprite)]
    if heading is not None:
        parts.append(title("Heading", heading, (0, y + card[1] / 2 - 56), (card[0] - 60, 70), 44))
    o = {"name": name, "panel": True, "active": active,
         "components": [stretch(), image("", BACKDROP)],
         "children": parts + [shifted(c, y) for c in children]}
    return o


# Above the native ad, which sits at the bottom of the screen over every loading screen.
AD_HEIGHT = 170
LOAD_BAR_Y = AD_HEIGHT + 2 * MARGIN + 20


def load_screen(scene, name="LoadScreen"):
    """The loading screen: a dusk picture over the whole screen, a caption and the progress
    bar, kept above the native ad."""
    return {"name": name, "panel": True, "active": False,
            "components": [stretch(), image("", [0.04, 0.05, 0.08, 1]),
                           {"type": "LoadScreen", "fields": {"sceneToLoad": scene,
                                                             "loadingImage": "Picture",
                                                             "loadingBar": "Bar",
                                                             "loadingText": "Caption"}}],
            "children": [{"name": "Picture", "active": False,
                          "components": [stretch(),
                                         {"type": "RawImage", "fields": {"texture": "loading"}}]},
                         {"name": "Bar", "components": [
                             rect((0, LOAD_BAR_Y), (800, 22), BOTTOM, (0.5, 0.5)),
                             image("bar", fillMethod="horizontal", fillAmount=0)]},
                         # Traced: it tells of a scene that could not be loaded.
                         traced_label(label("Caption", "Loading...", (0, LOAD_BAR_Y + 44),
                                            (900, 44), 30, anchor=BOTTOM, pivot=(0.5, 0.5)))]}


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


def slide_in(obj, edge, smooth=0.25):
    """The panel slides in from the given screen edge each time it opens."""
    obj["components"].append({"type": "UISlideIn", "fields": {"slideType": edge,
                                                              "smooth": smooth}})
    return obj


# --- main menu ------------------------------------------------------------------------------

MENU = "/Menu"


def menu_call(method, arg=None):
    return call(MENU, "MenuButtons", method, arg)


def toggle(name, setting, row):
    # The off face lies over the on face; the scene shows the on faces at first.
    y = 110 - row * 90
    return {"name": name, "components": [rect((0, y), (480, 84))], "children": [
        label("Caption", name, (-100, 0), (240, 60), 30, alignment="left"),
        button("On", [menu_call("changeSettings", setting)], "On", (140, 0), (160, 64),
               sprite="toggle_on", font_size=26),
        button("Off", [menu_call("changeSettings", setting)], "Off", (140, 0), (160, 64),
               sprite="toggle_off", active=False, font_size=26)]}


def consent_toggle(row):
    # Statistics and ads together: the one consent the privacy notice asks for. The menu sets
    # the faces from the stored choice.
    y = 110 - row * 90
    return {"name": "Consent", "components": [rect((0, y), (480, 84))], "children": [
        label("Caption", "Statistics and ads", (-110, 0), (300, 60), 26, alignment="left"),
        button("On", [menu_call("changeConsent")], "On", (140, 0), (160, 64),
               sprite="toggle_on", font_size=26),
        button("Off", [menu_call("changeConsent")], "Off", (140, 0), (160, 64),
               sprite="toggle_off", active=False, font_size=26)]}


def ad_service():
    panel_path = "/NativeAdCanvas/AdPanel"
    return {"name": "AdService", "components": [{"type": "MobAdsNetwork", "fields": {
        "PackageName": PACKAGE_NAME,
        "RatePage": RATE_PAGE,
        "InterstitialIds": INTERSTITIAL_IDS,
        "adNativePanel": panel_path,
        "adIcon": panel_path + "/Icon",
        "adChoices": panel_path + "/AdChoices",
        "adHeadline": panel_path + "/Headline",
        "adCallToAction": panel_path + "/CallToAction",
        "adAdvertiser": panel_path + "/Advertiser"}}]}


def native_ad_canvas():
    # Drawn over every screen while a screen enables it; the ad service fills the panel. It sits
    # at the bottom edge, below the dialogs and the loading bar.
    return {"name": "NativeAdCanvas", "tag": "NativeAd", "layer": 5,
            "components": [{"type": "Canvas", "enabled": False, "fields": {"sortOrder": 20}},
                           {"type": "NativeAd"}],
            "children": [{"name": "AdPanel", "active": False,
                          # A tap anywhere on the panel opens the advertiser's page.
                          "components": [rect((0, MARGIN - 4), (640, AD_HEIGHT), BOTTOM),
                                         image("ad_panel"),
                                         {"type": "Button", "fields": {"onClick": [
                                             call("/AdService", "MobAdsNetwork",
                                                  "NativeAdClicked")]}}],
                          "children": [
                              {"name": "Icon", "components": [
                                  rect((-235, 0), (130, 130)),
                                  {"type": "RawImage", "fields": {}}]},
                              {"name": "AdChoices", "components": [
                                  rect((302, 67), (24, 24)),
                                  {"type": "RawImage", "fields": {}}]},
                              label("Headline", "", (75, 45), (430, 40), 28, alignment="left"),
                              label("Advertiser", "", (75, 8), (430, 30), 20, SOFT_TEXT,
                                    alignment="left"),
                              label("CallToAction", "", (75, -48), (430, 44), 26, TITLE,
                                    alignment="left")]}]}


def background(dim=0.8):
    """The dusk picture behind a menu screen, darkened so the text over it reads."""
    return {"name": "Background", "components": [
        stretch(), {"type": "RawImage", "fields": {"texture": "loading",
                                                   "color": [dim, dim, dim, 1]}}]}


def back_button(call_):
    # Bottom-left, so keyboard focus (which starts at the top row) lands on the screen's own
    # choices first.
    return button("BackButton", [call_], "Back", (MARGIN, MARGIN), (170, 64), secondary=True,
                  anchor=BOTTOM_LEFT)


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
            "ContinueBtn": "/Canvas/MainButtons/ContinueButton",
            "continueLoadScreen": "/Canvas/ContinueLoadScreen",
            "ConsentOnBtn": "/Canvas/SettingsPanel/Consent/On",
            "ConsentOffBtn": "/Canvas/SettingsPanel/Consent/Off",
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
            background(),
            title("Title", "Timberpaw", (0, 232), (900, 120), 96),
            label("Subtitle", "A wolf's tale in ten levels",
                  (0, 163), (900, 40), 26, SOFT_TEXT),
            {"name": "MainButtons", "components": [stretch()], "children": [
                # Continue comes first, where keyboard focus starts; the menu greys it out
                # while there is nothing to continue. The stack stands below the middle,
                # where the privacy notice's text is, so nothing of it is read as that text.
                button("ContinueButton", [menu_call("Continue")], "Continue", (0, -70),
                       (340, 80)),
                button("PlayButton", [menu_call("Play")], "Play", (0, -150), (340, 72)),
                button("SettingsButton", [menu_call("showSettings")], "Settings", (0, -222),
                       (300, 60)),
                # Quits at once, through the same path as the exit confirmation.
                button("QuitButton", [menu_call("Exit")], "Quit", (0, -288), (300, 60)),
                button("RateButton", [menu_call("Rate")], "Rate", (MARGIN, MARGIN), (170, 60),
                       secondary=True, anchor=BOTTOM_LEFT),
                button("PrivacyButton", [menu_call("privClicked")], "Privacy",
                       (-MARGIN, MARGIN), (170, 60), secondary=True, anchor=BOTTOM_RIGHT)]},
            panel("SettingsPanel", [
                title("Heading", "Settings", (0, 200), (560, 70), 44),
                toggle("Sound", 0, 0),
                toggle("Music", 1, 1),
                toggle("Vibration", 2, 2),
                consent_toggle(3),
                button("CloseButton", [menu_call("closeSettings")], "Close", (0, -250))],
                card=(640, 620)),
            panel("PrivacyPanel", [
                title("Heading", "Your privacy", (0, 190), (860, 70), 44),
                label("PolicyText",
                      "Timberpaw keeps your settings and progress on this computer. If you accept, "
                      "it also records play statistics, on this computer only, and shows "
                      "non-personalised ads from a network simulated here. Not now keeps both "
                      "off; you can change your mind in Settings.", (0, 65), (820, 160)),
                button("LinkButton", [menu_call("VisitWeb")], "Read the privacy policy",
                       (0, -175), (420, 60), secondary=True, font_size=24),
                # Putting the choice off is on the left, where keyboard focus starts, so a
                # stray confirm does not consent; both choices look alike, neither pushed.
                button("NotNowButton", [menu_call("PrivDeclined")], "Not now", (-165, -80),
                       (300, 88)),
                button("AcceptButton", [menu_call("PrivAccepted")], "Accept", (165, -80),
                       (300, 88))],
                card=(940, 500)),
            panel("ExitPanel", [
                title("Question", "Leave the game?", (0, 60), (560, 70), 44),
                # Staying is on the left, where keyboard focus starts, so a stray confirm
                # does not quit.
                button("YesButton", [menu_call("Exit")], "Leave", (130, -60), (220, 72),
                       secondary=True),
                button("NoButton", [menu_call("dontExit")], "Stay", (-130, -60), (220, 72))],
                card=(600, 300)),
            load_screen(WOLF_SELECTION_SCENE),
            load_screen(GAMEPLAY_SCENE, "ContinueLoadScreen")])]}


# --- wolf selection -------------------------------------------------------------------------

WOLVES = "/WolfSelection"
# The wolves stand in a row along x, facing the camera; each viewing position is the camera's
# place for one wolf, so the camera glides along the row.
WOLF_SPACING = 6
VIEW_HEIGHT = 1.6
VIEW_DISTANCE = 5


def wolf_call(method, arg=None):
    return call(WOLVES, "wolfSelection", method, arg)


def traced(obj):
    """The label's text changes go to the trace."""
    for c in obj["components"]:
        if c["type"] == "Label":
            c["fields"]["traced"] = True
    return obj


def coins_call(method):
    return call("/Coins", "RewardedCoins", method)


COINS_REWARD = 100


def coins_offer():
    """The balance in the bottom-right corner with the button that offers coins for a video,
    the offer itself and the panel shown when no video can be had."""
    return [
        {"name": "Coins", "components": [rect((-MARGIN, MARGIN), (400, 72), BOTTOM_RIGHT)],
         "children": [
             plate("Plate", (0, 0), (190, 72), RIGHT),
             traced(label("Balance", "0 $", (-20, 0), (150, 60), 32, TITLE, alignment="right",
                          anchor=RIGHT)),
             button("AddButton", [coins_call("WatchAdForCoins")], "+%d $" % COINS_REWARD,
                    (-202, 0), (180, 64), anchor=RIGHT, font_size=28)]},
        slide_in(panel("WatchAdForCoins", [
            label("Offer", "Watch a short video and get", (0, 50), (520, 44), 28),
            label("Reward", "%d $" % COINS_REWARD, (0, -5), (520, 60), 48, TITLE),
            # Watching is on the left, where keyboard focus starts.
            button("WatchButton", [coins_call("ShowRewardedAd")], "Watch video", (-135, -105),
                   (250, 72)),
            button("LaterButton", [coins_call("watchLater")], "No thanks", (135, -105),
                   (250, 72), secondary=True)],
            card=(620, 360), heading="Free coins"), "FromBottom"),
        panel("CoinsNoInternet", [
            label("Message", "No video is available right now.", (0, 20), (520, 110)),
            button("OkButton", [coins_call("noInternetOk")], "OK", (0, -105), (250, 72))],
            card=(620, 360), heading="Sorry")]


def wolf_selection():
    views = ["/ViewingPositions/Wolf%d" % i for i in range(4)]
    return {"name": "wolf_selection", "objects": [
        {"name": "Sounds", "children": [sound("Click", "click"), sound("Arrow", "arrow")]},
        {"name": "Coins", "components": [{"type": "RewardedCoins", "fields": {
            "watchAdForCoins": "/Canvas/WatchAdForCoins",
            "noInternet": "/Canvas/CoinsNoInternet",
            "normalBtnSound": "/Sounds/Click"}}]},
        {"name": "Wallet", "components": [{"type": "ManageCoins", "fields": {
            "showCoins": "/Canvas/Coins/Balance"}}]},
        camera("WolfCamera", (0, VIEW_HEIGHT, -VIEW_DISTANCE), (10, 0, 0)),
        {"name": "Meadow", "components": [{"type": "Terrain", "fields": {
            "width": 65, "depth": 49, "origin": [-14, 0, -16], "hillHeight": 0.6,
            "hillScale": 12, "seed": 3}}],
         "children": [
             {"name": "Tree%d" % n, "transform": {"position": [x, 0, z]},
              "components": [{"type": "MeshRenderer", "fields": {
                  "shape": "pine" if n % 3 else "broadleaf", "size": [3.2, 7 + n % 3, 3.2],
                  "color": [0.16, 0.36, 0.2] if n % 3 else [0.3, 0.52, 0.22]}}]}
             for n, (x, z) in enumerate([(-6, 9), (-1, 12), (4, 8), (9, 13), (13, 9), (17, 12),
                                         (22, 8), (26, 11), (-9, 16), (30, 15)])]},
        {"name": "Wolves", "children": [
            {"name": "Wolf%d" % i,
             "transform": {"position": [i * WOLF_SPACING, 0.05, 0], "rotation": [0, 200, 0]},
             "components": [{"type": "Animation", "fields": {"clips": "animation/wolf.json",
                                                             "defaultClip": "idle"}}],
             "children": wolf_model(i)}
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
            plate("TitlePlate", (0, -MARGIN), (560, 84), TOP),
            title("Title", "Choose your wolf", (0, -MARGIN - 6), (540, 72), 48, TOP),
            button("LeftArrow", [wolf_call("leftArrow")], "<", (70, 0), (110, 110),
                   font_size=56, anchor=LEFT),
            button("RightArrow", [wolf_call("rightArrow")], ">", (-70, 0), (110, 110),
                   font_size=56, anchor=RIGHT),
            button("PlayButton", [wolf_call("play")], "Play", (0, 40), (340, 96),
                   interactable=False, anchor=BOTTOM),
            back_button(wolf_call("backBtn")),
            *coins_offer(),
            load_screen(LEVEL_SELECTION_SCENE)])]}


# --- level selection ------------------------------------------------------------------------

LEVELS = "/LevelSelection"


def level_call(method, arg=None):
    return call(LEVELS, "LevelSelection", method, arg)


def level_button(n):
    # Two rows of five around the middle of the screen.
    column = (n - 1) % 5
    row = (n - 1) // 5
    return button("Level%d" % n, [level_call("LevelSelected", n)], str(n),
                  (-380 + column * 190, 75 - row * 190), (150, 150), sprite="level_button",
                  font_size=56)


CONTROLS_HELP = [
    ("Move", "W A S D or the arrows, or drag on the view"),
    ("Sprint", "hold Shift or the Sprint button"),
    ("Attack", "Space, J or the Attack button"),
    ("Super attacks", "1, 2 or K, L, or their buttons"),
    ("Pause", "P or the Pause button"),
]


def controls_panel():
    """How the wolf is played, opened from the level selection before a level starts."""
    rows = []
    for i, (what, keys) in enumerate(CONTROLS_HELP):
        y = 120 - i * 52
        rows.append(label("What%d" % i, what, (-250, y), (200, 44), 28, TITLE, alignment="left"))
        rows.append(label("Keys%d" % i, keys, (110, y), (520, 44), 24, alignment="left"))
    rows.append(button("CloseButton", [call("/ControlsHelp", "UIManager", "HideMenu")], "Close",
                       (0, -180)))
    return slide_in(panel("ControlsPanel", rows, card=(860, 520), heading="How to play"),
                    "FromTop")


def chosen_wolf():
    """The portrait of the wolf chosen on the wolf selection, in the top-left corner."""
    return {"name": "YourWolf", "components": [rect((MARGIN, -MARGIN), (250, 96), TOP_LEFT)],
            "children": [
                plate("Plate", (0, 0), (250, 96), LEFT),
                {"name": "Picture", "components": [
                    rect((10, 0), (80, 80), LEFT), image(WOLF_PICTURES[0]),
                    {"type": "changeRenderer", "fields": {"images": WOLF_PICTURES}}]},
                label("Caption", "Your wolf", (100, 0), (140, 44), 26, alignment="left",
                      anchor=LEFT)]}


def level_selection():
    return {"name": "level_selection", "objects": [
        {"name": "Sounds", "children": [sound("Click", "click"),
                                        sound("LevelSelect", "level_select")]},
        {"name": "ControlsHelp", "components": [{"type": "UIManager", "fields": {
            "panelMenu": "/Canvas/ControlsPanel"}}]},
        camera("LevelCamera", (0, 1.5, -6), (5, 0, 0)),
        {"name": "LevelSelection", "components": [{"type": "LevelSelection", "fields": {
            "LoadScreen": "/Canvas/LoadScreen",
            "LevelSelectSound": "/Sounds/LevelSelect",
            "normalSound": "/Sounds/Click"}}]},
        canvas([
            background(),
            title("Title", "Choose a level", (0, -MARGIN - 6), (700, 72), 48, TOP),
            {"name": "Levels", "components": [stretch()],
             "children": [level_button(n) for n in range(1, 11)]},
            back_button(level_call("BackBtn")),
            chosen_wolf(),
            button("ControlsButton", [call("/ControlsHelp", "UIManager", "ShowMenu")],
                   "How to play", (-MARGIN, MARGIN), (240, 64), secondary=True,
                   anchor=BOTTOM_RIGHT, font_size=26),
            controls_panel(),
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
