"""The levels of the gameplay scene: the start points, the ten level objects with their tasks,
terrain, forest, water, animals and stories, and the four wolves. content/tools/gameplay_scene.py
puts them into the scene beside the registry, the panels and the controls.

Each level is one entry of LEVELS. Coordinates are world metres (x, z); heights come from the
level's own terrain (terrain_model.py computes them as the game does), so goals, water and
animals sit on the ground wherever the hills are.
"""
import math

from gameplay_creatures import (WOLVES, animal, companion, model_parts, slope_alignment,
                                wolf_model)
import terrain_model

MANAGER = "/GameManager"
SIZE = 161          # terrain samples along x and z, one metre apart
ORIGIN = -80        # the terrain spans -80..80 on x and z


def call(method, arg=None, obj=MANAGER, component="GamePlayBtns"):
    c = {"object": obj, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


# A goal's volume stands this high above the ground; its post is drawn from the ground up.
GOAL_LIFT = 5


def goal_post(offset_y):
    return {"type": "MeshRenderer", "fields": {
        "shape": "cylinder", "size": [0.5, 3, 0.5], "offset": [0, offset_y, 0],
        "color": [0.95, 0.8, 0.2]}}


def goal(name, position, size=(6, 12, 6)):
    return {"name": name, "transform": {"position": list(position)},
            "components": [{"type": "BoxCollider", "fields": {"size": list(size), "isTrigger": True}},
                           {"type": "Finish"},
                           {"type": "MinimapItem", "fields": {"icon": "goal"}},
                           goal_post(0.5 - GOAL_LIFT)]}


# Why a fail volume fails the level (game/level_play/fail_reason.h): the failed panel says it.
SWEPT_AWAY = 1
HURT_TOO_BADLY = 3
LEFT_THE_VALLEY = 4


def fail_volume(name, position, size, yaw=0.0, reason=0, kind="failLevel"):
    """A volume that fails the level when the wolf enters it: failLevel over deep water, and
    Plane (the same volume under its other name) as the floor plane of a ravine or the valley."""
    return {"name": name, "transform": {"position": list(position), "rotation": [0, yaw, 0]},
            "components": [{"type": "BoxCollider", "fields": {"size": list(size), "isTrigger": True}},
                           {"type": kind, "fields": {"reason": reason}}]}


def countdown(controls="/ControlsCanvas/Controls"):
    return {"name": "Countdown", "components": [{"type": "Counter", "fields": {
        "CounterText": "/Canvas/HUD/CountdownText",
        "Controlls": controls,
        "MiniMap": "/MiniMapCanvas/Map"}}]}


def r2(v):
    return round(v, 2)


# ---- the ten levels ---------------------------------------------------------------------
#
# terrain: the Terrain's own fields (hills, channels, plateaus, ramps) besides size and origin.
# rivers: channels of the terrain that hold water; "deep" ones drown the wolf (fail volumes),
#   fords and bridges are ramps across them.
# ravines: channels without water whose floor is deadly.
# tasks: {"reach": (x, z)} or {"hunt": kind, "at": (x, z)}, each with its story "text";
#   "guard": the hunted animal chases the wolf; "guards": more pursuers that join a hunt;
#   "cut": seconds of a cut scene after the task, a slow camera shot of the next task's target.
# wanderers: animals roaming the level whatever the task.
# pursuers: animals of the whole level that chase the wolf when it comes near. Bringing one
#   down finishes no task: only a hunt task's own animal does (the level's "taskTargets").

LEVELS = [
    {   # 1: the tutorial walk
        "terrain": {"hillHeight": 3, "hillScale": 45, "seed": 11},
        "forest": {"trees": 260, "rocks": 40, "broadleafShare": 0.5},
        "start": ((0, -60), 0),
        "tasks": [
            {"reach": (2, 15), "name": "Den",
             "text": "Spring has come to the valley. Your mother waits at the old den beyond the "
                     "meadow. Follow the marker and reach it before dusk.", "limit": 90}],
        "wanderers": [("deer", (-35, -5), 14), ("hare", (30, -25), 10)],
    },
    {   # 2: the ford and the ridge
        "terrain": {"hillHeight": 2, "hillScale": 40, "seed": 12,
                    "plateaus": [{"center": [25, 52], "radius": 10, "height": 5, "edge": 12}]},
        "rivers": [{"points": [[-80, -6], [-10, -2], [80, 6]], "width": 12, "depth": 3.5}],
        "fords": [{"at": -30, "width": 6}],
        "forest": {"trees": 300, "rocks": 60, "broadleafShare": 0.4},
        "start": ((-30, -60), 0),
        "tasks": [
            {"reach": (-30, 14), "name": "Ford",
             "text": "The river is high with melt water. Cross at the shallow ford, and keep "
                     "away from the deep water beside it.", "limit": 50, "cut": 4},
            {"reach": (25, 52), "name": "Ridge",
             "text": "You made it across. Climb the ridge where the pack gathers at night.",
             "limit": 50}],
        "wanderers": [("deer", (40, -40), 15), ("hare", (-50, 40), 12)],
    },
    {   # 3: the first hunt, with the fox
        "terrain": {"hillHeight": 4, "hillScale": 38, "seed": 13},
        "forest": {"trees": 320, "rocks": 50, "broadleafShare": 0.3},
        "start": ((0, -60), 0),
        "tasks": [
            {"hunt": "hare", "at": (12, -18), "box": 8, "health": 50, "name": "Hare",
             "text": "The pack is hungry, and a hare grazes at the edge of the meadow. The fox "
                     "will show you the way. Creep close and catch it.", "limit": 45},
            {"reach": (-40, 30), "name": "Den",
             "text": "Well caught! Carry the news back to the den among the birches.",
             "limit": 50}],
        "wanderers": [("deer", (40, 20), 15), ("deer", (-45, -30), 12)],
    },
    {   # 4: boar tracks
        "terrain": {"hillHeight": 5, "hillScale": 35, "seed": 14},
        "rivers": [{"points": [[-80, 45], [0, 40], [80, 48]], "width": 10, "depth": 3}],
        "fords": [{"at": 40, "width": 6}],
        "forest": {"trees": 420, "rocks": 70, "broadleafShare": 0.6},
        "start": ((-50, -55), 30),
        "tasks": [
            {"hunt": "boar", "at": (-5, -15), "box": 10, "name": "Boar",
             "text": "Tracks of a wild boar lead into the oak wood. The pack needs meat for "
                     "the cold months. Find the boar and bring it down.", "limit": 40},
            {"hunt": "boar", "at": (30, 15), "box": 6, "guard": True, "name": "AngryBoar",
             "text": "Another boar bursts from the brush, tusks low, and it is coming for you. "
                     "Stand your ground!", "limit": 30},
            {"reach": (40, 62), "name": "Stream",
             "text": "The wood is quiet again. Cross the stream at the shallows and drink "
                     "where the pack drinks.", "limit": 40}],
        "wanderers": [("deer", (-40, 20), 15), ("hare", (55, -40), 10)],
    },
    {   # 5: the ravine and the fallen tree
        "terrain": {"hillHeight": 4, "hillScale": 42, "seed": 15},
        "ravines": [{"points": [[-80, -2], [0, 2], [80, 10]], "width": 18, "depth": 9}],
        "bridges": [{"at": 22, "width": 5}],
        "forest": {"trees": 380, "rocks": 90, "broadleafShare": 0.35},
        "start": ((0, -60), 20),
        "tasks": [
            {"reach": (22, -16), "name": "Bridge",
             "text": "A landslide has torn a ravine across the valley. Somewhere along its edge "
                     "a great tree has fallen across it. Find it.", "limit": 35, "cut": 4},
            {"hunt": "deer", "at": (10, 40), "box": 12, "name": "Deer",
             "text": "Cross the fallen tree carefully; do not look down. A deer drinks on the "
                     "far side. Hunt it.", "limit": 45}],
        "wanderers": [("boar", (-45, -40), 12), ("hare", (50, 45), 10)],
    },
    {   # 6: the rival pack
        "terrain": {"hillHeight": 5, "hillScale": 36, "seed": 16,
                    "plateaus": [{"center": [-40, 20], "radius": 8, "height": 7, "edge": 14}]},
        "forest": {"trees": 450, "rocks": 80, "broadleafShare": 0.3},
        "start": ((30, -60), 330),
        "tasks": [
            {"reach": (-40, 20), "name": "Lookout",
             "text": "Strange wolves have crossed into the valley. Climb the lookout rock and "
                     "see where they have gone.", "limit": 45},
            {"hunt": "wolf", "at": (-10, 45), "box": 6, "guard": True, "name": "Scout",
             "text": "A scout of the rival pack has seen you and is coming fast. Drive it out "
                     "of the valley!", "limit": 30},
            {"reach": (50, 50), "name": "Den",
             "text": "The scout has run. Warn the pack at the eastern den.", "limit": 45}],
        "wanderers": [("deer", (40, 0), 15), ("deer", (-50, -40), 12), ("hare", (0, 60), 10)],
    },
    {   # 7: the flooded valley
        "terrain": {"hillHeight": 3, "hillScale": 40, "seed": 17},
        "rivers": [{"points": [[-80, -2], [-30, 8], [20, 2], [80, 14]], "width": 26,
                    "depth": 3.5}],
        "forest": {"trees": 350, "rocks": 70, "broadleafShare": 0.5},
        "start": ((-65, -50), 45),
        "tasks": [
            {"reach": (-40, -22), "name": "FirstStone",
             "text": "The spring flood has filled the lower valley. Follow the high shore to the "
                     "first of the three standing stones.", "limit": 30},
            {"reach": (5, -26), "name": "SecondStone",
             "text": "The water is still rising. On to the second stone, and watch for the "
                     "boar that shelters from the flood.", "limit": 35},
            {"reach": (55, -22), "name": "ThirdStone",
             "text": "One stone left. Keep to the dry ground.", "limit": 35, "cut": 3}],
        "wanderers": [("deer", (-20, -55), 12), ("hare", (50, -55), 10)],
        "pursuers": [("boar", (20, -45))],
    },
    {   # 8: the bear's wood
        "terrain": {"hillHeight": 6, "hillScale": 34, "seed": 18},
        "forest": {"trees": 900, "rocks": 120, "broadleafShare": 0.15},
        "start": ((-55, -55), 45),
        "tasks": [
            {"reach": (45, 35), "name": "Cave",
             "text": "Beyond the pines lives an old bear. Slip past it to the cave where the "
                     "healing herbs grow. Do not stop to fight.", "limit": 50},
            {"hunt": "boar", "at": (5, 50), "box": 10, "name": "Boar",
             "text": "The herbs are safe in your jaws. A boar roots in the clearing on the way "
                     "home; the pack will eat well tonight.", "limit": 35},
            {"reach": (-50, -40), "name": "Den",
             "text": "Hurry home before the bear wakes again.", "limit": 45}],
        "wanderers": [("deer", (50, -40), 12), ("hare", (-50, 30), 10)],
        "pursuers": [("bear", (0, -5))],
    },
    {   # 9: winter comes, two deer
        "terrain": {"hillHeight": 5, "hillScale": 38, "seed": 19, "baseHeight": 2},
        "rivers": [{"points": [[-80, 60], [0, 55], [80, 62]], "width": 10, "depth": 3}],
        "forest": {"trees": 500, "rocks": 80, "broadleafShare": 0.6},
        "start": ((0, -60), 0),
        "tasks": [
            {"hunt": "deer", "at": (-30, 10), "box": 12, "name": "FirstDeer",
             "text": "Snow came early this year. Two deer shelter in the birch grove, and the "
                     "pack needs both before the long cold.", "limit": 40},
            {"hunt": "deer", "at": (35, 25), "box": 12, "name": "SecondDeer",
             "text": "One more. The rival pack hunts here too, so be quick.", "limit": 30,
             "guards": [("wolf", (10, 35))]},
            {"reach": (0, -45), "name": "Den",
             "text": "Drag the meat home through the snow.", "limit": 35}],
        "wanderers": [("hare", (-50, -40), 10), ("hare", (50, -30), 10)],
    },
    {   # 10: the leader of the rival pack
        "terrain": {"hillHeight": 5, "hillScale": 40, "seed": 20,
                    "plateaus": [{"center": [0, 45], "radius": 10, "height": 9, "edge": 18}]},
        "ravines": [{"points": [[-80, -20], [-30, -14], [10, -22], [80, -16]], "width": 14,
                     "depth": 8}],
        "bridges": [{"at": -10, "width": 5}],
        "forest": {"trees": 550, "rocks": 110, "broadleafShare": 0.3},
        "start": ((-10, -62), 0),
        "tasks": [
            {"reach": (-10, -6), "name": "Crossing",
             "text": "The leader of the rival pack waits on the summit. Cross the old ravine "
                     "first; the fox knows the way.", "limit": 30},
            {"hunt": "wolf", "at": (0, 40), "box": 5, "guard": True, "health": 200,
             "size": 1.3, "name": "Leader",
             "text": "There he is, twice your size. You are not the pup you were in spring. "
                     "Drive him from the valley for good!", "limit": 25},
            {"reach": (0, 47), "name": "Summit",
             "text": "The valley is ours. Climb to the very top and howl, so every wolf hears "
                     "it.", "limit": 25}],
        "wanderers": [("deer", (-50, 20), 14), ("deer", (50, 10), 14), ("hare", (40, -55), 10)],
        "pursuers": [("wolf", (35, -50))],
    },
]


# The valley's sides: beyond the border ridge (edge_of_world) the ground climbs steeply to a
# crest at the terrain's edge, so the map never ends in a drop against the sky. Round plateaus
# centred outside the grid, whose slopes reach no nearer the middle than RIM_START: the ground
# inside is as the level's own hills make it, and the camera, at most 7 m behind a wolf at the
# ridge, stays clear of the climb.
RIM_START = 76.5
RIM_RADIUS = 10.0
RIM_SLOPE = 6.5
RIM_HEIGHT = 10.0
RIM_STEP = 8


def rim_plateaus():
    centre = RIM_START + RIM_SLOPE + RIM_RADIUS
    out = []
    for along in range(-96, 97, RIM_STEP):
        for x, z in ((along, -centre), (along, centre), (-centre, along), (centre, along)):
            out.append({"center": [r2(x), r2(z)],
                        "radius": RIM_RADIUS, "height": RIM_HEIGHT, "edge": RIM_SLOPE})
    return out


def terrain_fields(level):
    plan = LEVELS[level - 1]
    fields = {"width": SIZE, "depth": SIZE, "spacing": 1, "origin": [ORIGIN, 0, ORIGIN],
              "baseHeight": 0}
    fields.update({k: v for k, v in plan["terrain"].items()})
    fields["plateaus"] = fields.get("plateaus", []) + rim_plateaus()
    channels = []
    for r in plan.get("rivers", []) + plan.get("ravines", []):
        channels.append({"points": r["points"], "width": r["width"], "depth": r["depth"]})
    if channels:
        fields["channels"] = channels
    fields["ramps"] = crossing_ramps(plan, fields)
    return fields


def polyline_z(points, x):
    """z of the polyline at x (the rivers and ravines run along x)."""
    for (ax, az), (bx, bz) in zip(points, points[1:]):
        if ax <= x <= bx:
            t = (x - ax) / (bx - ax) if bx != ax else 0
            return az + t * (bz - az)
    return points[-1][1]


def crossing_ramps(plan, fields):
    """Fords across rivers and bridges across ravines: ramps from bank to bank."""
    ramps = []
    plain = {k: v for k, v in fields.items() if k not in ("channels", "ramps")}
    for group, crossings in (("rivers", "fords"), ("ravines", "bridges")):
        for channel in plan.get(group, []):
            for c in plan.get(crossings, []):
                x = c["at"]
                z = polyline_z(channel["points"], x)
                reach = channel["width"] * 0.5 + 3
                a = (x, z - reach)
                b = (x, z + reach)
                ha = terrain_model.height(plain, *a)
                hb = terrain_model.height(plain, *b)
                if group == "rivers":
                    # A ford: shallow, just under the banks.
                    ha -= 0.4
                    hb -= 0.4
                ramps.append({"from": [x, r2(ha), r2(a[1])], "to": [x, r2(hb), r2(b[1])],
                              "width": c["width"]})
    return ramps


def ground(level, x, z):
    return terrain_model.height(terrain_fields(level), x, z)


def water_and_falls(level):
    """Water surfaces of the rivers, and fail volumes over every deep stretch (not the fords)
    and along the floor of every ravine."""
    plan = LEVELS[level - 1]
    fields = terrain_fields(level)
    plain = {k: v for k, v in fields.items() if k not in ("channels", "ramps")}
    objects = []
    crossings = {"rivers": plan.get("fords", []), "ravines": plan.get("bridges", [])}
    for group in ("rivers", "ravines"):
        for ci, channel in enumerate(plan.get(group, [])):
            pts = channel["points"]
            for si, ((ax, az), (bx, bz)) in enumerate(zip(pts, pts[1:])):
                # Split each segment into pieces about 10 m long so water follows the banks.
                length = math.hypot(bx - ax, bz - az)
                pieces = max(1, int(length // 10))
                yaw = math.degrees(math.atan2(bx - ax, bz - az))
                for pi in range(pieces):
                    t0, t1 = pi / pieces, (pi + 1) / pieces
                    cx = ax + (bx - ax) * (t0 + t1) * 0.5
                    cz = az + (bz - az) * (t0 + t1) * 0.5
                    piece = length / pieces
                    bank = min(terrain_model.height(plain, ax + (bx - ax) * t, az + (bz - az) * t)
                               for t in (t0, (t0 + t1) * 0.5, t1))
                    bed = bank - channel["depth"]
                    crossed = any(abs(cx - c["at"]) < piece * 0.5 + c["width"] for c in
                                  crossings[group])
                    tag = "%s%d_%d_%d" % (group[:-1].title(), ci, si, pi)
                    if group == "rivers":
                        surface = bed + channel["depth"] * 0.6
                        components = [{"type": "MeshRenderer", "fields": {
                            "shape": "water", "color": [0.2, 0.42, 0.6, 0.7],
                            "size": [channel["width"], 1, piece + 1.0]}}]
                        if not crossed:
                            # The water volume: splashes, and no path leads through it.
                            components.append({"type": "BoxCollider", "fields": {
                                "size": [channel["width"] * 0.6, 2, piece + 0.5],
                                "center": [0, -1, 0], "isTrigger": True}})
                        objects.append({
                            "name": "Water" + tag, "tag": "Water", "layer": 4,
                            "transform": {"position": [r2(cx), r2(surface), r2(cz)],
                                          "rotation": [0, r2(yaw), 0]},
                            "components": components})
                        top = surface - 0.3
                    else:
                        top = bed + 1.5
                    if crossed:
                        continue
                    objects.append(fail_volume(
                        "Deep" + tag, (r2(cx), r2((bed - 1 + top) * 0.5), r2(cz)),
                        (r2(channel["width"] * 0.5), r2(top - bed + 1), r2(piece + 0.5)),
                        r2(yaw), SWEPT_AWAY if group == "rivers" else HURT_TOO_BADLY,
                        "failLevel" if group == "rivers" else "Plane"))
    return objects


# The edge of the world: a low ridge of boulders inside the terrain's border, each piece of it
# standing on the ground beneath it, too high for the wolf to climb and low enough for the
# camera behind the wolf to look over; the ground goes on beyond it, so the camera (at most 7 m
# behind the wolf) always has ground under it. Far below the lowest ground lies a floor that
# fails the level should the wolf get out anyway. A revive keeps the wolf inside the ridge
# (GamePlayBtns::RespawnPlayer keeps 10.5 m from the terrain's edge).
EDGE = 72.0          # the ridge's middle line, this far from the centre on x and z
EDGE_PIECE = 6.0     # metres of ridge per piece
EDGE_RISE = 1.3      # the ridge stands this high over the highest ground along its piece
EDGE_THICK = 3.0
FLOOR_DROP = 8.0     # the floor's top lies this far under the lowest ground


def edge_of_world(level):
    plan_fields = terrain_fields(level)
    objects = []
    count = int(round(2 * EDGE / EDGE_PIECE))
    for side, (axis, sign) in enumerate((("z", -1), ("z", 1), ("x", -1), ("x", 1))):
        for i in range(count + 1):
            along = -EDGE + (2 * EDGE) * i / count
            # Ground under the piece, across its length and thickness.
            heights = []
            for t in (-0.5, -0.25, 0.0, 0.25, 0.5):
                for d in (-EDGE_THICK * 0.5, 0.0, EDGE_THICK * 0.5):
                    a = along + t * EDGE_PIECE
                    b = sign * (EDGE + d)
                    x, z = (a, b) if axis == "z" else (b, a)
                    heights.append(terrain_model.height(plan_fields, x, z))
            low, high = min(heights) - 1.5, max(heights) + EDGE_RISE
            x, z = (along, sign * EDGE) if axis == "z" else (sign * EDGE, along)
            yaw = 0 if axis == "z" else 90
            objects.append({"name": "Edge%d_%d" % (side, i),
                            "transform": {"position": [r2(x), r2((low + high) * 0.5), r2(z)],
                                          "rotation": [0, yaw, 0]},
                            "components": [
                                {"type": "BoxCollider", "fields": {
                                    "size": [EDGE_PIECE + 0.5, r2(high - low), EDGE_THICK]}},
                                {"type": "MeshRenderer", "fields": {
                                    "shape": "rock", "color": [0.46, 0.44, 0.41],
                                    "size": [EDGE_PIECE * 1.3, r2((high - low) * 1.2),
                                             EDGE_THICK * 1.4]}}]})
    lowest = min(terrain_model.height(plan_fields, x, z)
                 for x in range(-80, 81, 4) for z in range(-80, 81, 4))
    objects.append(fail_volume("Floor", (0, r2(lowest - FLOOR_DROP - 10), 0), (600, 20, 600),
                               reason=LEFT_THE_VALLEY, kind="Plane"))
    return objects


def path_clearings(points, radius=4.0, step=7.0):
    """Round clearings along the way from point to point, so a path stays free of trees."""
    out = []
    for (ax, az), (bx, bz) in zip(points, points[1:]):
        length = math.hypot(bx - ax, bz - az)
        n = max(1, int(length // step))
        for i in range(n + 1):
            t = i / n
            out.append({"center": [r2(ax + (bx - ax) * t), r2(az + (bz - az) * t)],
                        "radius": radius})
    return out


def task_place(task):
    return task.get("reach") or task["at"]


def forest(level):
    plan = LEVELS[level - 1]
    f = plan["forest"]
    (sx, sz), _ = plan["start"]
    route = [(sx, sz)] + [task_place(t) for t in plan["tasks"]]
    clearings = path_clearings(route, 5.0)
    for t in plan["tasks"]:
        x, z = task_place(t)
        clearings.append({"center": [x, z], "radius": 10})
    for c in plan.get("fords", []) + plan.get("bridges", []):
        for channel in plan.get("rivers", []) + plan.get("ravines", []):
            z = polyline_z(channel["points"], c["at"])
            clearings.append({"center": [c["at"], r2(z)], "radius": channel["width"]})
    min_ground = -1e9
    if plan.get("rivers") or plan.get("ravines"):
        # Nothing grows in a river bed or on a ravine floor: below the lowest bank minus a metre.
        min_ground = min(ground(level, x, z) for x in range(-75, 76, 15)
                         for z in range(-75, 76, 15)) - 0.5
    return {"name": "Forest", "components": [{"type": "Forest", "fields": {
        "seed": 100 + level, "areaMin": [-78, -78], "areaMax": [78, 78],
        "trees": f["trees"], "rocks": f["rocks"], "broadleafShare": f["broadleafShare"],
        "minGround": r2(min_ground), "clearings": clearings, "spacing": 3.0}}]}


def marker_name(level, task_index):
    return "L%dT%d" % (level, task_index + 1)


def lifted(level, x, z, above=1.0):
    return [r2(x), r2(ground(level, x, z) + above), r2(z)]


# How far ahead of the start point, and how high above the ground, the way arrow floats.
POINTER_AHEAD = 6.0
POINTER_HEIGHT = 2.6
# Degrees the arrow's head rises (a negative pitch), so that the view from behind and above
# the wolf sees its length rather than only its back.
POINTER_RISE = 40


def pointer(level, task):
    """The way arrow of a level's first task: it floats ahead of the wolf's start, points
    towards the task's goal or animal, bobs through the countdown and hides itself at the end of
    its clip (the clip's event calls Pointer.Disable)."""
    (sx, sz), yaw = LEVELS[level - 1]["start"]
    fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
    x, z = sx + POINTER_AHEAD * fx, sz + POINTER_AHEAD * fz
    tx, tz = task["reach"] if "reach" in task else task["at"]
    heading = math.degrees(math.atan2(tx - x, tz - z))
    colour = [1.0, 0.78, 0.25, 0.95]
    return {"name": "Pointer", "transform": {"position": lifted(level, x, z, POINTER_HEIGHT),
                                             "rotation": [0, r2(heading), 0]},
            "components": [
                {"type": "Animation", "fields": {"clips": "animation/pointer.json",
                                                 "defaultClip": "show"}},
                {"type": "Pointer"}],
            # The arrow's parts lie along +z, the way it points; the clip moves "Arrow".
            "children": [{"name": "Arrow", "transform": {"rotation": [-POINTER_RISE, 0, 0]},
                          "children": [
                {"name": "Shaft", "components": [{"type": "MeshRenderer", "fields": {
                    "shape": "box", "size": [0.3, 0.3, 1.6], "offset": [0, 0, -0.6],
                    "color": colour, "castShadows": False}}]},
                {"name": "Head", "transform": {"position": [0, 0, 0.2],
                                               "rotation": [90, 0, 0]},
                 "components": [{"type": "MeshRenderer", "fields": {
                     "shape": "cone", "size": [0.9, 1.0, 0.9], "offset": [0, 0.5, 0],
                     "color": colour, "castShadows": False}}]}]}]}


def task_object(level, ti, task):
    base = "/Levels/Level%d/Task%d" % (level, ti + 1)
    children = []
    if ti == 0:
        children.append(countdown("/ControlsCanvas/TutorialControls" if level == 1 else
                                  "/ControlsCanvas/Controls"))
        children.append(pointer(level, task))
    if "reach" in task:
        x, z = task["reach"]
        children.append(goal(task["name"], [r2(x), r2(ground(level, x, z) + GOAL_LIFT), r2(z)]))
    else:
        x, z = task["at"]
        children.append(animal(task["hunt"], base + "/" + task["name"], lifted(level, x, z),
                               box=task.get("box", 10), target=True, pursuer=task.get("guard", False),
                               marker=marker_name(level, ti), health=task.get("health", 100),
                               size=task.get("size", 1.0), bite=12 if level < 8 else 15))
    for gi, (kind, (gx, gz)) in enumerate(task.get("guards", [])):
        children.append(animal(kind, base + "/Guard%d" % gi, lifted(level, gx, gz), box=8,
                               pursuer=True, bite=12 if kind != "bear" else 18))
    return {"name": "Task%d" % (ti + 1), "children": children}


def tutorial():
    return {"name": "Tutorial", "components": [{"type": "tutorial", "fields": {
        "buttons": ["/ControlsCanvas/TutorialControls/" + b
                    for b in ("Sprint", "Attack", "Pause", "Story", "Super")],
        "texts": ["/ControlsCanvas/TutorialControls/Text%d" % i for i in range(5)],
        "origControls": "/ControlsCanvas/Controls",
        "tutControls": "/ControlsCanvas/TutorialControls"}}]}


def preview(level, task):
    """What a cut scene shows of the next task while that task is still switched off: its goal
    post, or its animal standing still, on the ground where the task has it."""
    x, z = task["reach"] if "reach" in task else task["at"]
    place = {"position": lifted(level, x, z, above=0.0)}
    if "reach" in task:
        return {"name": "Preview", "transform": place, "components": [goal_post(0.5)]}
    return {"name": "Preview", "transform": place,
            "children": model_parts(task["hunt"], size=task.get("size", 1.0))}


# The share of the screen height each black bar of a cut scene covers: enough to hide the
# HUD's top row (96 of the reference screen's 720 units), which would peek out below a thinner bar.
LETTERBOX = 0.14


def letterbox():
    """Black bars over the top and the bottom of the screen, drawn above the HUD."""
    def bar(name, low, high):
        return {"name": name, "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, low, 0],
                                                 "anchorMax": [1, high, 0],
                                                 "sizeDelta": [0, 0, 0]}},
            {"type": "Image", "fields": {"color": [0, 0, 0, 1]}}]}
    return {"name": "Letterbox", "components": [{"type": "Canvas", "fields": {"sortOrder": 3}}],
            "children": [bar("Top", 1 - LETTERBOX, 1), bar("Bottom", 0, LETTERBOX)]}


def cut_scene(level, ti):
    """The cut scene after task ti: a slow camera orbit between letterbox bars around what comes
    next (a stand-in of the next task's goal post or animal), or around the wolf after the last
    task (a shot without a focus looks at the player)."""
    tasks = LEVELS[level - 1]["tasks"]
    name = "Cut%d" % (ti + 1)
    children = [letterbox()]
    focus = None
    if ti + 1 < len(tasks):
        children.append(preview(level, tasks[ti + 1]))
        focus = "/Levels/Level%d/%s/Preview" % (level, name)
    return {"name": name, "active": False,
            "components": [{"type": "CutSceneShot", "fields": {"focus": focus}}],
            "children": children}


# Healing herbs some levels offer, each inside the clearing of a task where a fight is near:
# the wolf that walks over them hurt is healed to full health.
HERBS = {4: [(24, 9)], 8: [(40, 31)], 10: [(-3, -2)]}


def healing_herbs(level, i, x, z):
    """A patch of herbs: bright green shoots with pale flowers over a trigger volume the wolf
    walks into."""
    spots = ((0, 0), (0.55, 0.3), (-0.45, 0.5), (0.25, -0.55), (-0.55, -0.3), (0.6, -0.4))
    shoots = []
    for k, (dx, dz) in enumerate(spots):
        shoots.append({"name": "Shoot%d" % k, "transform": {"position": [dx, -1.5, dz]},
                       "components": [{"type": "MeshRenderer", "fields": {
                           "shape": "cone", "size": [0.4, 0.9, 0.4], "offset": [0, 0.45, 0],
                           "color": [0.45, 0.95, 0.35], "castShadows": False}}],
                       "children": [{"name": "Flower", "transform": {"position": [0, 0.95, 0]},
                                     "components": [{"type": "MeshRenderer", "fields": {
                                         "shape": "sphere", "size": [0.3, 0.3, 0.3],
                                         "color": [1.0, 0.95, 0.6], "castShadows": False}}]}]})
    return {"name": "Herbs%d" % i, "transform": {"position": lifted(level, x, z, above=1.5)},
            "components": [
                {"type": "BoxCollider", "fields": {"size": [3, 3, 3], "isTrigger": True}},
                {"type": "HealingHerbs",
                 "fields": {"healEffect": "/Levels/Level%d/HealGlow" % level}}],
            "children": shoots}


def heal_glow():
    """The sparks that rise around the wolf for 3 seconds after it ate herbs: a ring of small
    bright green lights at three heights."""
    sparks = []
    for k in range(9):
        angle = k * 2.0 * math.pi / 9
        sparks.append({"name": "Spark%d" % k, "transform": {"position": [
            r2(0.8 * math.cos(angle)), r2(0.4 + 0.5 * (k % 3)), r2(0.8 * math.sin(angle))]},
            "components": [{"type": "MeshRenderer", "fields": {
                "shape": "sphere", "size": [0.26, 0.26, 0.26], "color": [0.8, 1.0, 0.7],
                "castShadows": False}}]})
    return {"name": "HealGlow", "active": False, "components": [{"type": "playHealParticles"}],
            "children": sparks}


def level_object(level):
    plan = LEVELS[level - 1]
    tasks = plan["tasks"]
    cuts = [("Cut%d" % (i + 1)) if t.get("cut") else None for i, t in enumerate(tasks)]
    fields = {
        "tasks": ["Task%d" % (i + 1) for i in range(len(tasks))],
        "startScene": ["Intro"] + [None] * (len(tasks) - 1),
        "taskTexts": [t["text"] for t in tasks],
        "taskTimeLimits": [t["limit"] for t in tasks],
        # Only the hunted animal's death completes its task; reach tasks ask for no kill.
        "taskTargets": [("Task%d/%s" % (i + 1, t["name"])) if "hunt" in t else None
                        for i, t in enumerate(tasks)]}
    if any(cuts):
        fields["cutScenes"] = cuts
        fields["cutSceneTime"] = [t.get("cut", 0) for t in tasks]
    children = [
        {"name": "Terrain", "components": [{"type": "Terrain", "fields": terrain_fields(level)}]},
        forest(level),
        {"name": "Water", "children": water_and_falls(level)},
        {"name": "Edge", "children": edge_of_world(level)},
        {"name": "Intro", "active": False}]
    children += [task_object(level, i, t) for i, t in enumerate(tasks)]
    children += [cut_scene(level, i) for i, c in enumerate(cuts) if c]
    animals = [animal(kind, "/Levels/Level%d/Animals/%s%d" % (level, kind.title(), i),
                      lifted(level, x, z), box=box)
               for i, (kind, (x, z), box) in enumerate(plan.get("wanderers", []))]
    # Slower than a sprinting wolf: a wolf that keeps moving gets away.
    animals += [animal(kind, "/Levels/Level%d/Animals/Hunting%s%d" % (level, kind.title(), i),
                       lifted(level, x, z), box=8, pursuer=True, speed_scale=0.7,
                       bite=18 if kind == "bear" else 12)
                for i, (kind, (x, z)) in enumerate(plan.get("pursuers", []))]
    children.append({"name": "Animals", "children": animals})
    if level in HERBS:
        children += [healing_herbs(level, i, x, z) for i, (x, z) in enumerate(HERBS[level])]
        children.append(heal_glow())
    if level == 1:
        children.append(tutorial())
    # Listed last: the navigation mesh is made when this object is enabled, after the ground,
    # the trees and the water above it are in place.
    children.append({"name": "Navigation", "components": [{"type": "NavMeshSurface"}]})
    return {"name": "Level%d" % level, "active": False,
            "components": [{"type": "Level", "fields": fields}], "children": children}


def levels():
    return [level_object(n) for n in range(1, 11)]


def start_points():
    out = []
    for n in range(1, 11):
        (x, z), yaw = LEVELS[n - 1]["start"]
        out.append({"name": "Level%d" % n,
                    "transform": {"position": lifted(n, x, z, 0.5), "rotation": [0, yaw, 0]}})
    return out


def markers_canvas():
    """One marker icon with its distance label for each hunted animal."""
    markers = []
    for n in range(1, 11):
        for ti, t in enumerate(LEVELS[n - 1]["tasks"]):
            if "hunt" in t:
                markers.append({"name": marker_name(n, ti), "active": False, "components": [
                    {"type": "RectTransform", "fields": {"anchorMin": [0, 0, 0],
                                                         "anchorMax": [0, 0, 0],
                                                         "sizeDelta": [48, 48, 0]}},
                    {"type": "Image", "fields": {"sprite": "marker",
                                                 "color": [1, 0.35, 0.2, 1]}}],
                    "children": [{"name": "Distance", "components": [
                        {"type": "RectTransform", "fields": {
                            "anchoredPosition": [0, -38, 0], "sizeDelta": [120, 28, 0]}},
                        {"type": "Label", "fields": {"text": "", "fontSize": 20,
                                                     "traced": True}}]}]})
    return {"name": "MarkersCanvas", "components": [{"type": "Canvas", "fields": {"sortOrder": 1}}],
            "children": markers}


def wolf(i):
    w = WOLVES[i]
    s = w["size"]
    return {"name": "Wolf%d" % i, "tag": "Player", "layer": 8, "active": False,
            "components": [
                {"type": "CharacterMover", "fields": {"radius": 0.4, "height": 1.2}},
                {"type": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.2,
                                                       "center": [0, 0.6, 0]}},
                {"type": "AnimalCharacter", "fields": {
                    "camera": "/CameraRig",
                    "attackVolume": "L Hand",
                    "walkSpeed": w["walk"], "sprintSpeed": w["sprint"], "maxHealth": w["health"],
                    "onDeath": [call("LevelFailedFor", HURT_TOO_BADLY,
                                     component="GamePlayManager")]}},
                wolf_animator(),
                slope_alignment(1.2),
                {"type": "waterEffect", "fields": {"waterSplash": "Splash"}}],
            "children": wolf_model(i) + [splash(),
                {"name": "L Hand", "active": False,
                 "transform": {"position": [0, 0.6, 0.9 * s]},
                 "components": [{"type": "BoxCollider", "fields": {
                     "size": [0.8, 0.8, 0.8], "isTrigger": True}}]}]}


# Metres per second the feet of the wolf's gait clips cover at the clips' own rate (a stride
# of two swings of the 0.6 m legs: 25 degrees each way over 0.4 s walking, 45 degrees over
# 0.21 s running); the gait plays at ground speed over this, so the feet do not slide.
WALK_STRIDE_SPEED = 1.3
RUN_STRIDE_SPEED = 4.0
# Ground speeds between the gaits, with a gap so a speed near one does not flicker.
WALK_FROM, WALK_UNTIL = 0.15, 0.08
RUN_FROM, RUN_UNTIL = 2.6, 2.2


def wolf_animator():
    """The wolf lies at its start point while the story is read and gets up when the task
    starts (the story's OK button starts its locomotion); then its gait follows the ground
    speed its AnimalCharacter reports, a strike plays the attack and death the fall."""
    def gait(name, clip, stride):
        return {"name": name, "clip": clip, "speedParameter": "speed", "strideSpeed": stride}

    def speed(frm, to, **cond):
        return dict({"from": frm, "to": to, "float": "speed", "fade": 0.2}, **cond)

    after_attack = [dict({"from": "Attack", "to": to, "exitTime": 1, "fade": 0.2}, **cond)
                    for to, cond in (("Run", {"float": "speed", "greater": RUN_FROM}),
                                     ("Walk", {"float": "speed", "greater": WALK_FROM}),
                                     ("Idle", {}))]
    return {"type": "Animator", "fields": {
        "clips": "animation/wolf.json", "defaultState": "Rest",
        "states": [{"name": "Rest", "clip": "rest"}, {"name": "Idle", "clip": "idle"},
                   gait("Walk", "walk", WALK_STRIDE_SPEED), gait("Run", "run", RUN_STRIDE_SPEED),
                   {"name": "Attack", "clip": "Attack"}, {"name": "Death", "clip": "death"}],
        "transitions": [
            {"from": "Any", "to": "Death", "bool": "dead", "fade": 0.15},
            {"from": "Death", "to": "Idle", "bool": "dead", "value": False, "fade": 0.3},
            {"from": "Rest", "to": "Idle", "bool": "isStarted", "fade": 0.5},
            {"from": "Any", "to": "Attack", "trigger": "Attack", "bool": "isStarted",
             "fade": 0.08}] + after_attack + [
            speed("Idle", "Walk", greater=WALK_FROM),
            speed("Idle", "Run", greater=RUN_FROM),
            speed("Walk", "Run", greater=RUN_FROM),
            speed("Walk", "Idle", less=WALK_UNTIL),
            speed("Run", "Walk", less=RUN_UNTIL)]}}


def splash():
    """White water around a wolf in deep water: a ring of foam and a few drops thrown up."""
    foam = [0.88, 0.94, 1.0, 0.85]
    drops = [{"name": "Drop%d" % k,
              "transform": {"position": [r2(0.7 * math.sin(k * 1.26)), r2(0.3 + 0.25 * (k % 3)),
                                         r2(0.7 * math.cos(k * 1.26))]},
              "components": [{"type": "MeshRenderer", "fields": {
                  "shape": "sphere", "size": [0.18, 0.22, 0.18], "color": foam,
                  "castShadows": False}}]} for k in range(5)]
    return {"name": "Splash", "active": False,
            "transform": {"position": [0, 0.45, 0]},
            "components": [{"type": "MeshRenderer", "fields": {
                "shape": "cylinder", "size": [1.9, 0.12, 1.9], "color": foam,
                "castShadows": False}}],
            "children": drops}


def wolves():
    return [wolf(i) for i in range(4)]


def companions():
    return [companion("/Companions/Fox")]
