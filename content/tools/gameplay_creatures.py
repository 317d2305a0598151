"""The animals and wolves of the gameplay scene, built from simple shapes.

Every model is a root object whose children are its parts (Body, Head, four legs, Tail), the
names the clip sets in content/animation/ animate. Legs hang from their hip, so a leg's shape
is offset below its object and the clips swing it about the hip. Decorations (ears, antlers,
tusks) are children of a part and move with it.

animal(kind, path, ...) builds one animal of a level:
- a wanderer roams a box around where it stands;
- a hunt target also carries the marker and minimap icon, and its health object is tagged
  "Enemy" so its death is reported to the level, which finishes the task when the animal is
  the one the task names (the level's "taskTargets");
- a pursuer also chases the wolf along the navigation mesh and bites; its jaws' collider is
  live only around a strike (the strike clip's events switch it);
- every animal carries a health bar over its head, turned to the camera, and tilts to the
  slope under it.
"""

# Shape, size, offset and colour of one part, relative to the part's object.
def shape(kind, size, color, offset=(0, 0, 0)):
    return {"type": "MeshRenderer", "fields": {"shape": kind, "size": list(size),
                                               "offset": list(offset), "color": list(color)}}


def part(name, position, *components, children=()):
    o = {"name": name, "transform": {"position": [round(v, 3) for v in position]},
         "components": list(components)}
    if children:
        o["children"] = list(children)
    return o


# Proportions of each kind: body (width, height, length) and its centre height, head size and
# place, leg length and thickness, where the hips sit (half width, half length), tail, colours.
KINDS = {
    "deer": {"body": (0.5, 0.55, 1.3), "bodyY": 0.95, "head": (0.3, 0.32, 0.45),
             "headAt": (0, 1.45, 0.78), "leg": (0.12, 0.85), "hips": (0.18, 0.5),
             "tail": (0.12, 0.18, 0.1), "color": (0.62, 0.42, 0.24), "legColor": (0.45, 0.3, 0.18),
             "mover": (0.45, 1.7), "health": (1.2, 1.6, 1.9), "sound": "deer_call",
             "clips": "animation/deer.json", "walk": 2.2, "run": 6.5},
    "boar": {"body": (0.6, 0.55, 1.15), "bodyY": 0.62, "head": (0.38, 0.36, 0.45),
             "headAt": (0, 0.62, 0.72), "leg": (0.13, 0.42), "hips": (0.2, 0.4),
             "tail": (0.06, 0.18, 0.06), "color": (0.36, 0.27, 0.22), "legColor": (0.22, 0.17, 0.14),
             "mover": (0.45, 1.0), "health": (1.3, 1.3, 1.8), "sound": "boar_grunt",
             "clips": "animation/boar.json", "walk": 2.0, "run": 5.5},
    "hare": {"body": (0.24, 0.24, 0.42), "bodyY": 0.3, "head": (0.16, 0.16, 0.2),
             "headAt": (0, 0.45, 0.25), "leg": (0.06, 0.2), "hips": (0.08, 0.14),
             "tail": (0.1, 0.1, 0.08), "color": (0.66, 0.58, 0.46), "legColor": (0.56, 0.48, 0.38),
             "mover": (0.25, 0.55), "health": (0.9, 0.9, 1.1), "sound": "hare_squeak",
             "clips": "animation/hare.json", "walk": 1.8, "run": 6.0},
    "wolf": {"body": (0.38, 0.42, 1.0), "bodyY": 0.72, "head": (0.28, 0.28, 0.4),
             "headAt": (0, 0.98, 0.62), "leg": (0.1, 0.62), "hips": (0.14, 0.38),
             "tail": (0.1, 0.12, 0.55), "color": (0.33, 0.32, 0.34), "legColor": (0.25, 0.24, 0.26),
             "mover": (0.4, 1.2), "health": (1.2, 1.4, 1.7), "sound": "wolf_growl",
             "clips": "animation/wolf.json", "walk": 2.6, "run": 6.2},
    "bear": {"body": (0.95, 0.95, 1.7), "bodyY": 1.05, "head": (0.5, 0.48, 0.55),
             "headAt": (0, 1.35, 1.05), "leg": (0.26, 0.7), "hips": (0.32, 0.6),
             "tail": (0.14, 0.14, 0.12), "color": (0.3, 0.2, 0.12), "legColor": (0.24, 0.16, 0.1),
             "mover": (0.7, 1.9), "health": (1.9, 2.2, 2.6), "sound": "bear_roar",
             "clips": "animation/bear.json", "walk": 1.8, "run": 5.0},
}


def decorations(kind, k):
    """Small parts that make each kind recognisable, as children of the head."""
    hw, hh, hl = k["head"]
    if kind == "deer":
        antler = (0.06, 0.45, 0.06)
        return [part("AntlerL", (-0.1, hh * 0.5, -0.05), shape("cone", antler, (0.85, 0.78, 0.62),
                                                              (0, 0.22, 0))),
                part("AntlerR", (0.1, hh * 0.5, -0.05), shape("cone", antler, (0.85, 0.78, 0.62),
                                                             (0, 0.22, 0)))]
    if kind == "boar":
        tusk = (0.05, 0.2, 0.05)
        return [part("TuskL", (-0.12, -0.08, hl * 0.5), shape("cone", tusk, (0.95, 0.93, 0.85))),
                part("TuskR", (0.12, -0.08, hl * 0.5), shape("cone", tusk, (0.95, 0.93, 0.85))),
                part("Snout", (0, -0.02, hl * 0.55), shape("cylinder", (0.18, 0.1, 0.18),
                                                           (0.55, 0.42, 0.4)))]
    if kind == "hare":
        ear = (0.05, 0.28, 0.03)
        return [part("EarL", (-0.04, hh * 0.5, -0.03), shape("box", ear, k["color"], (0, 0.14, 0))),
                part("EarR", (0.04, hh * 0.5, -0.03), shape("box", ear, k["color"], (0, 0.14, 0)))]
    if kind in ("wolf",):
        ear = (0.08, 0.14, 0.05)
        return [part("EarL", (-0.08, hh * 0.5, -0.08), shape("cone", ear, k["color"], (0, 0.07, 0))),
                part("EarR", (0.08, hh * 0.5, -0.08), shape("cone", ear, k["color"], (0, 0.07, 0))),
                part("Muzzle", (0, -0.05, hl * 0.55), shape("box", (0.14, 0.12, 0.2),
                                                            k["legColor"]))]
    if kind == "bear":
        ear = (0.12, 0.12, 0.06)
        return [part("EarL", (-0.18, hh * 0.5, -0.1), shape("sphere", ear, k["color"])),
                part("EarR", (0.18, hh * 0.5, -0.1), shape("sphere", ear, k["color"])),
                part("Muzzle", (0, -0.08, hl * 0.5), shape("box", (0.24, 0.2, 0.22),
                                                           (0.45, 0.33, 0.22)))]
    return []


def model_parts(kind, color=None, leg_color=None, size=1.0):
    """The animated parts of one model; size scales the whole model."""
    k = dict(KINDS[kind])
    if color is not None:
        k["color"] = color
    if leg_color is not None:
        k["legColor"] = leg_color
    s = size
    bw, bh, bl = k["body"]
    leg_w, leg_len = k["leg"]
    hx, hz = k["hips"]
    hip_y = k["bodyY"] - bh * 0.25
    legs = [part(name, (x * s, hip_y * s, z * s),
                 shape("cylinder", (leg_w * s, (leg_len + 0.05) * s, leg_w * s), k["legColor"],
                       (0, -(leg_len * 0.5) * s, 0)))
            for name, x, z in (("LegFL", -hx, hz), ("LegFR", hx, hz),
                               ("LegBL", -hx, -hz), ("LegBR", hx, -hz))]
    head_parts = decorations(kind, k)
    if s != 1.0:
        for d in head_parts:
            d["transform"]["position"] = [v * s for v in d["transform"]["position"]]
            f = d["components"][0]["fields"]
            f["size"] = [v * s for v in f["size"]]
            f["offset"] = [v * s for v in f["offset"]]
    tw, th, tl = k["tail"]
    return [part("Body", (0, k["bodyY"] * s, 0), shape("box", (bw * s, bh * s, bl * s), k["color"])),
            part("Head", tuple(v * s for v in k["headAt"]),
                 shape("box", tuple(v * s for v in k["head"]), k["color"]), children=head_parts),
            *legs,
            part("Tail", (0, (k["bodyY"] + bh * 0.3) * s, -bl * 0.5 * s),
                 shape("box", (tw * s, th * s, tl * s), k["color"], (0, 0, -tl * 0.5 * s)))]


def slope_alignment(height):
    """Tilts a body to the slope under it: the ground probe starts half the body's height up,
    so it never starts below the ground it stands on."""
    return {"type": "adjustSlope", "fields": {"originOffset": [0, round(height * 0.5, 3), 0],
                                              "maxRayDist": 20}}


# Width of an animal's health bar, in metres, by kind.
BAR_WIDTH = {"deer": 0.9, "boar": 0.9, "hare": 0.6, "wolf": 0.9, "bear": 1.3}


def health_bar(kind, size, health):
    """The bar over an animal's head that shows what is left of its health. It always faces the
    way the camera looks; the bar is full at the animal's starting health (the health object
    writes health / 100 into it)."""
    k = KINDS[kind]
    width = BAR_WIDTH[kind] * size
    top = (k["headAt"][1] + k["head"][1] * 0.5) * size + 0.45
    full = round(health / 100, 3)
    return {"name": "HealthBar", "transform": {"position": [0, round(top, 3), 0]},
            "components": [
                {"type": "Slider", "fields": {"value": full, "maxValue": full}},
                {"type": "billboardBar", "fields": {"m_Camera": "/CameraRig"}},
                {"type": "WorldBar", "fields": {"fill": "Fill", "width": width}}],
            "children": [
                {"name": "Back", "components": [{"type": "MeshRenderer", "fields": {
                    "shape": "box", "size": [width + 0.06, 0.14, 0.02],
                    "color": [0.05, 0.05, 0.06], "castShadows": False}}]},
                # In front of the back plate as the camera sees it (the bar looks along +z).
                {"name": "Fill", "transform": {"position": [0, 0, -0.02]},
                 "components": [{"type": "MeshRenderer", "fields": {
                     "shape": "box", "size": [width, 0.09, 0.02],
                     "color": [1.0, 0.32, 0.22], "castShadows": False}}]}]}


# The HUD elements of the gameplay scene (content/tools/gameplay_scene.py) that a marker icon
# and its distance keep clear of: the buttons, the clock, the coins, the health bar, the map.
MARKER_KEEP_CLEAR = (
    ["/ControlsCanvas/Controls/" + c
     for c in ("Pause", "Story", "Attack", "Sprint", "Super1Back", "Super2Back")] +
    ["/Canvas/HUD/" + h for h in ("ClockPlate", "CoinsPlate", "HealthBar", "HealthBar/Icon")] +
    ["/MiniMapCanvas/Map"])


def animal(kind, path, position, box=15.0, target=False, pursuer=False, marker=None,
           health=100, speed_scale=1.0, bite=10, size=1.0):
    """One animal at position (x, y, z), y above the ground: it falls to it at the start.

    path is the animal's absolute object path in the scene (its parts refer to each other by
    path). box is the half size of its roaming box. marker names the marker image of a hunt
    target in the markers canvas.
    """
    k = KINDS[kind]
    name = path.rsplit("/", 1)[1]
    radius, height = k["mover"]
    hw, hh, hl = k["health"]
    health_fields = {"Damage": 50, "Health": health, "Animation": path, "AnimString": "death",
                     "HitString": "hurt", "Slider": path + "/HealthBar"}
    if pursuer:
        health_fields["mAttackTrigger"] = path + "/Jaws"
    health_components = [
        {"type": "BoxCollider", "fields": {"size": [hw * size, hh * size, hl * size],
                                           "center": [0, hh * 0.5 * size, 0], "isTrigger": True}},
        {"type": "EnemyHealth", "fields": health_fields},
        {"type": "AudioSource", "fields": {"clip": "hit"}}]
    if target and marker is not None:
        health_components.append({"type": "LocationMarker", "fields": {
            "img": "/MarkersCanvas/" + marker, "targets": "/CameraRig",
            "Meter": "/MarkersCanvas/%s/Distance" % marker, "offSet": [0, 40, 0],
            "keepClearOf": MARKER_KEEP_CLEAR}})
    children = model_parts(kind, size=size) + [
        {"name": "Health", "tag": "Enemy" if target else "Untagged", "layer": 2,
         "components": health_components},
        health_bar(kind, size, health)]
    if pursuer:
        children.append({"name": "Jaws", "layer": 2,
                         "transform": {"position": [0, k["headAt"][1] * size,
                                                    (k["headAt"][2] + 0.5) * size]},
                         "components": [
                             # Live only around a strike: the attack clip's events switch it.
                             {"type": "BoxCollider", "enabled": False,
                              "fields": {"size": [1.0, 1.0, 1.2], "isTrigger": True}},
                             {"type": "AnimalAttack", "enabled": False,
                              "fields": {"damage": bite}}]})
    components = [
        {"type": "CharacterMover", "fields": {"radius": radius * size, "height": height * size}},
        {"type": "Animation", "fields": {"clips": k["clips"], "defaultClip": "idle"}},
        {"type": "AudioSource", "fields": {"clip": k["sound"], "spatial": True}},
        {"type": "Enemy", "fields": {
            "walkSpeed": k["walk"] * speed_scale, "RunSpeed": k["run"] * speed_scale,
            "Speed": k["walk"] * speed_scale,
            "Idle": "idle", "Walk": "walk", "Run": "run",
            "minPositionX": -box, "maxPostionX": box, "minPositionZ": -box, "maxPositionZ": box,
            "AiDelayMin": 2, "AiDelayMax": 7}}]
    if target:
        components.append({"type": "MinimapItem", "fields": {"icon": "prey"}})
    if pursuer:
        components.append({"type": "NavMeshAgent", "fields": {
            "speed": k["run"] * speed_scale, "stoppingDistance": 1.4 * size,
            "radius": radius * size, "height": height * size, "acceleration": 12}})
        components.append({"type": "FollowPlayer", "fields": {"EnemyHealth": path + "/Health"}})
        components.append({"type": "AttackTriggerToggle",
                           "fields": {"attackTriggers": [path + "/Jaws"]}})
    # Last, so the tilt to the ground is what the frame ends with.
    components.append(slope_alignment(height * size))
    return {"name": name, "tag": "Untagged", "layer": 2,
            "transform": {"position": list(position)},
            "components": components, "children": children}


# The four wolves the player can be: each its own coat, build and pace. The same controller
# drives them all; the small differences in speed and stamina are theirs to feel.
WOLVES = [
    {"name": "grey", "color": (0.56, 0.57, 0.6), "leg": (0.45, 0.46, 0.5), "size": 1.0,
     "walk": 4.0, "sprint": 8.0, "health": 100},
    {"name": "brown", "color": (0.5, 0.34, 0.2), "leg": (0.4, 0.27, 0.16), "size": 1.05,
     "walk": 3.9, "sprint": 7.8, "health": 120},
    {"name": "white", "color": (0.93, 0.93, 0.9), "leg": (0.82, 0.82, 0.8), "size": 0.95,
     "walk": 4.2, "sprint": 8.4, "health": 90},
    {"name": "black", "color": (0.13, 0.13, 0.15), "leg": (0.1, 0.1, 0.12), "size": 1.1,
     "walk": 4.0, "sprint": 8.2, "health": 110},
]


def wolf_model(i):
    w = WOLVES[i]
    return model_parts("wolf", color=w["color"], leg_color=w["leg"], size=w["size"])


def companion(path):
    """The fox that walks beside the wolf in some levels."""
    parts = model_parts("wolf", color=(0.85, 0.45, 0.15), leg_color=(0.2, 0.12, 0.08), size=0.7)
    return {"name": path.rsplit("/", 1)[1], "active": False, "layer": 2,
            "components": [
                {"type": "NavMeshAgent", "enabled": False, "fields": {
                    "speed": 7.5, "stoppingDistance": 3.0, "radius": 0.35, "height": 1.0,
                    "acceleration": 14}},
                {"type": "Animator", "fields": {
                    "clips": "animation/wolf.json", "defaultState": "Idle",
                    "states": [{"name": "Idle", "clip": "idle"}, {"name": "Run", "clip": "run"}]}},
                {"type": "PlayerCompanion"},
                slope_alignment(1.0)],
            "children": parts}
