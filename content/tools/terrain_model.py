"""The Terrain component's height field, computed the same way in Python, so the level tables
can put water, goals and animals at the right height. The game's own heights are exact; these
agree with them to well under a centimetre (the game reads the grid's triangles, this reads the
field between samples).
"""
import math

M32 = 0xFFFFFFFF


def _mix(h):
    h &= M32
    h ^= h >> 16
    h = (h * 0x7FEB352D) & M32
    h ^= h >> 15
    h = (h * 0x846CA68B) & M32
    h ^= h >> 16
    return h


def _lattice(x, z, seed):
    h = _mix(seed ^ _mix((x & M32) ^ _mix((z & M32) ^ 0x9E3779B9)))
    return (h >> 8) * (1.0 / 16777215.0)


def _fade(t):
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0)


def _value_noise(x, z, seed):
    fx, fz = math.floor(x), math.floor(z)
    ix, iz = int(fx), int(fz)
    u, v = _fade(x - fx), _fade(z - fz)
    a = _lattice(ix, iz, seed)
    b = _lattice(ix + 1, iz, seed)
    c = _lattice(ix, iz + 1, seed)
    d = _lattice(ix + 1, iz + 1, seed)
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v


def _hills(x, z, seed):
    total = s = 0.0
    weight, frequency = 1.0, 1.0
    for octave in range(3):
        s += weight * _value_noise(x * frequency, z * frequency,
                                   (seed + octave * 0x632BE5AB) & M32)
        total += weight
        weight *= 0.5
        frequency *= 2.0
    return s / total


def _smoothstep(s):
    s = min(1.0, max(0.0, s))
    return s * s * (3.0 - 2.0 * s)


def _segment_distance(ax, az, bx, bz, x, z):
    dx, dz = bx - ax, bz - az
    length_sq = dx * dx + dz * dz
    t = 0.0
    if length_sq > 0:
        t = min(1.0, max(0.0, ((x - ax) * dx + (z - az) * dz) / length_sq))
    px, pz = ax + t * dx - x, az + t * dz - z
    return math.sqrt(px * px + pz * pz), t


def channel_cut(channel, x, z):
    half = 0.5 * channel.get("width", 6.0)
    depth = channel.get("depth", 2.0)
    pts = channel["points"]
    distance = min(_segment_distance(pts[i - 1][0], pts[i - 1][1], pts[i][0], pts[i][1], x, z)[0]
                   for i in range(1, len(pts)))
    if distance >= half:
        return 0.0
    inner = 0.5 * half
    if distance <= inner:
        return depth
    return depth * (1.0 - _smoothstep((distance - inner) / (half - inner)))


def plateau_weight(p, x, z):
    cx, cz = p["center"]
    distance = math.hypot(x - cx, z - cz)
    radius, edge = p["radius"], p.get("edge", 1.0)
    if distance <= radius:
        return 1.0
    if distance >= radius + edge:
        return 0.0
    return 1.0 - _smoothstep((distance - radius) / edge)


def height(fields, x, z):
    """World height of the terrain with these scene fields at world (x, z)."""
    ox, oy, oz = fields.get("origin", [0, 0, 0])
    h = fields.get("baseHeight", 0.0)
    hill = fields.get("hillHeight", 0.0)
    if hill:
        scale = fields.get("hillScale", 32.0)
        h += hill * _hills((x - ox) / scale, (z - oz) / scale, fields.get("seed", 0) & M32)
    for p in fields.get("plateaus", []):
        h += p["height"] * plateau_weight(p, x, z)
    for c in fields.get("channels", []):
        h -= channel_cut(c, x, z)
    for r in fields.get("ramps", []):
        (fx, fy, fz), (tx, ty, tz) = r["from"], r["to"]
        w = r.get("width", 4.0)
        distance, t = _segment_distance(fx, fz, tx, tz, x, z)
        ramp_h = fy + t * (ty - fy) - oy
        half = blend = 0.5 * w
        weight = 0.0
        if distance <= half:
            weight = 1.0
        elif distance < half + blend:
            weight = 1.0 - _smoothstep((distance - half) / blend)
        h += (ramp_h - h) * weight
    return oy + h
