"""The levels of the gameplay scene: the start points, the ten level objects with their tasks,
the terrain, and the four wolves. content/tools/gameplay_scene.py puts them into the scene
beside the registry, the panels and the controls.
"""
import math

MANAGER = "/GameManager"


def call(method, arg=None, obj=MANAGER, component="GamePlayBtns"):
    c = {"object": obj, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def goal(name, position, size=(6, 6, 6)):
    return {"name": name, "transform": {"position": list(position)},
            "components": [{"type": "BoxCollider", "fields": {"size": list(size), "isTrigger": True}},
                           {"type": "Finish"},
                           {"type": "MinimapItem", "fields": {"icon": "goal"}}]}


def fail_volume(name, position, size):
    return {"name": name, "transform": {"position": list(position)},
            "components": [{"type": "BoxCollider", "fields": {"size": list(size), "isTrigger": True}},
                           {"type": "failLevel"}]}


def countdown(controls="/ControlsCanvas/Controls"):
    return {"name": "Countdown", "components": [{"type": "Counter", "fields": {
        "CounterText": "/Canvas/HUD/CountdownText",
        "Controlls": controls,
        "MiniMap": "/MiniMapCanvas/Map"}}]}


# Start point (position, yaw in degrees) of each level; the terrain spans -64..64 on x and z.
STARTS = [((0, 0, -40), 0), ((-30, 0, -40), 0), ((40, 0, -40), 0), ((-40, 0, 40), 180),
          ((40, 0, 40), 180), ((0, 0, 0), 90), ((-50, 0, 0), 90), ((50, 0, 0), 270),
          ((0, 0, 50), 180), ((0, 0, -50), 0)]


def ahead(level, metres):
    (x, y, z), yaw = STARTS[level - 1]
    r = math.radians(yaw)
    return (round(x + math.sin(r) * metres, 2), 0, round(z + math.cos(r) * metres, 2))


def level_one():
    # A first walk: reach the old den across the meadow; the tutorial teaches the controls.
    return {"name": "Level1", "active": False,
            "components": [{"type": "Level", "fields": {
                "tasks": ["Task1"],
                "startScene": ["Intro"],
                "taskTexts": ["Spring has come to the valley. Your mother waits at the old den "
                              "beyond the meadow. Follow the marker and reach it before dusk."],
                "taskTimeLimits": [90]}}],
            "children": [
                {"name": "Intro", "active": False},
                {"name": "Task1", "children": [countdown("/ControlsCanvas/TutorialControls"),
                                               goal("Den", ahead(1, 45))]},
                {"name": "Tutorial", "components": [{"type": "tutorial", "fields": {
                    "buttons": ["/ControlsCanvas/TutorialControls/" + b
                                for b in ("Sprint", "Attack", "Pause", "Story", "Super")],
                    "texts": ["/ControlsCanvas/TutorialControls/Text%d" % i for i in range(5)],
                    "origControls": "/ControlsCanvas/Controls",
                    "tutControls": "/ControlsCanvas/TutorialControls"}}]}]}


def level_two():
    # A chain: reach the ford, then the far ridge; the deep pool beside the ford fails the level.
    return {"name": "Level2", "active": False,
            "components": [{"type": "Level", "fields": {
                "tasks": ["Task1", "Task2"],
                "startScene": ["Intro", None],
                "taskTexts": [
                    "The river is high with melt water. Cross at the shallow ford, and keep "
                    "away from the deep pool beside it.",
                    "You made it across. Climb the ridge where the pack gathers at night."],
                "cutScenes": ["Cut1"],
                "cutSceneTime": [4],
                "taskTimeLimits": [60, 60]}}],
            "children": [
                {"name": "Intro", "active": False},
                {"name": "Task1", "children": [countdown(), goal("Ford", ahead(2, 30)),
                                               fail_volume("DeepPool", (-18, 0, -10), (12, 10, 16))]},
                {"name": "Task2", "children": [goal("Ridge", ahead(2, 70))]},
                {"name": "Cut1", "active": False}]}


def plain_level(n):
    return {"name": "Level%d" % n, "active": False,
            "components": [{"type": "Level", "fields": {
                "tasks": ["Task1"],
                "startScene": ["Intro"],
                "taskTexts": ["Follow the trail to the marked stone."],
                "taskTimeLimits": [120]}}],
            "children": [{"name": "Intro", "active": False},
                         {"name": "Task1", "children": [goal("Stone", ahead(n, 40))]}]}


WOLF_LOOKS = ["grey", "brown", "white", "black"]


def wolf(i):
    return {"name": "Wolf%d" % i, "tag": "Player", "layer": 8, "active": False,
            "components": [
                {"type": "CharacterMover", "fields": {"radius": 0.4, "height": 1.2}},
                {"type": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.2,
                                                       "center": [0, 0.6, 0]}},
                {"type": "AnimalCharacter", "fields": {
                    "camera": "/CameraRig",
                    "attackVolume": "L Hand",
                    "onDeath": [call("LevelFailed", component="GamePlayManager")]}}],
            "children": [{"name": "L Hand", "active": False,
                          "transform": {"position": [0, 0.6, 0.9]},
                          "components": [{"type": "BoxCollider", "fields": {
                              "size": [0.8, 0.8, 0.8], "isTrigger": True}}]}]}


def levels():
    return [level_one(), level_two()] + [plain_level(n) for n in range(3, 11)]


def wolves():
    return [wolf(i) for i in range(4)]


def terrain():
    return {"name": "Terrain", "components": [{"type": "Terrain", "fields": {
        "width": 129, "depth": 129, "spacing": 1, "origin": [-64, 0, -64],
        "baseHeight": 0, "hillHeight": 1.5, "hillScale": 40, "seed": 7}}]}


def start_points():
    return [{"name": "Level%d" % n, "transform": {"position": list(STARTS[n - 1][0]),
                                                  "rotation": [0, STARTS[n - 1][1], 0]}}
            for n in range(1, 11)]
