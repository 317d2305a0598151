/*
 * Turns a few scene fields into a grid of ground heights and offers that grid to the physics
 * world. The codecs read ramps, channels and plateaus; awake() then repairs the fields, fills
 * heights_ and only after that lets the base class run. Each sample starts at the base height plus
 * noise, gains the plateaus, loses the channels and is last pulled towards the ramps. A shared
 * list of enabled terrains decides which one wants the collider, so enabling or disabling a
 * terrain also resyncs the one it replaces or uncovers.
 */
#include "engine/physics/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/height_grid.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"

namespace tp {

// A ramp in scene data: {"from": [x, y, z], "to": [x, y, z], "width": w}, width optional.
template <>
struct FieldCodec<TerrainRamp> {
    static constexpr const char* expected =
        "{\"from\": [x, y, z], \"to\": [x, y, z]} with an optional \"width\"";
    static Result<void> read(TerrainRamp& out, const nlohmann::json& v, const LoadScope& s) {
        if (!v.is_object()) return s.error(expected, v);
        // Unknown keys are refused before anything is read, so a misspelt optional key such as
        // "widht" gives an error and does not silently leave the default width.
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() != "from" && it.key() != "to" && it.key() != "width")
                return s.child(it.key()).errorText("unknown key; expected from, to or width");
        }
        if (!v.contains("from") || !v.contains("to")) return s.error(expected, v);
        // Starting from a fresh ramp makes an omitted width mean 4, whatever out held before.
        out = TerrainRamp{};
        if (auto r = FieldCodec<Vec3>::read(out.from, v["from"], s.child("from")); !r) return r;
        if (auto r = FieldCodec<Vec3>::read(out.to, v["to"], s.child("to")); !r) return r;
        if (v.contains("width")) {
            if (auto r = FieldCodec<float>::read(out.width, v["width"], s.child("width")); !r)
                return r;
        }
        return {};
    }
    // A ramp holds plain numbers and no object references, so the remap table is not needed.
    static void copy(TerrainRamp& d, const TerrainRamp& s, const RefRemap&) { d = s; }
};

// A channel in scene data: {"points": [[x, z], ...], "width": w, "depth": d}.
template <>
struct FieldCodec<TerrainChannel> {
    static constexpr const char* expected =
        "{\"points\": [[x, z], ...]} with optional \"width\" and \"depth\"";
    static Result<void> read(TerrainChannel& out, const nlohmann::json& v, const LoadScope& s) {
        if (!v.is_object() || !v.contains("points")) return s.error(expected, v);
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() != "points" && it.key() != "width" && it.key() != "depth")
                return s.child(it.key()).errorText("unknown key; expected points, width or depth");
        }
        // The reset also empties points, which matters because the loop below appends to it.
        out = TerrainChannel{};
        const nlohmann::json& points = v["points"];
        const LoadScope ps = s.child("points");
        // Two points make the first segment; with fewer, distanceToPolyline() would have nothing
        // to measure against.
        if (!points.is_array() || points.size() < 2)
            return ps.error("a list of at least two [x, z] points", points);
        for (std::size_t i = 0; i < points.size(); ++i) {
            Vec2 p{0.0f};
            if (auto r = FieldCodec<Vec2>::read(p, points[i], ps.child(i)); !r) return r;
            out.points.push_back(p);
        }
        if (v.contains("width")) {
            if (auto r = FieldCodec<float>::read(out.width, v["width"], s.child("width")); !r)
                return r;
        }
        if (v.contains("depth")) {
            if (auto r = FieldCodec<float>::read(out.depth, v["depth"], s.child("depth")); !r)
                return r;
        }
        return {};
    }
    static void copy(TerrainChannel& d, const TerrainChannel& s, const RefRemap&) { d = s; }
};

// A plateau in scene data: {"center": [x, z], "radius": r, "height": h, "edge": e}.
template <>
struct FieldCodec<TerrainPlateau> {
    static constexpr const char* expected =
        "{\"center\": [x, z], \"radius\": r, \"height\": h} with an optional \"edge\"";
    static Result<void> read(TerrainPlateau& out, const nlohmann::json& v, const LoadScope& s) {
        if (!v.is_object() || !v.contains("center") || !v.contains("radius") ||
            !v.contains("height"))
            return s.error(expected, v);
        out = TerrainPlateau{};
        // One pass both reads the values and refuses unknown keys. The required keys were checked
        // above, so only edge can be absent here, and it then keeps its default of 1.
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string& key = it.key();
            const LoadScope ks = s.child(key);
            Result<void> r;
            if (key == "center") {
                r = FieldCodec<Vec2>::read(out.center, *it, ks);
            } else if (key == "radius") {
                r = FieldCodec<float>::read(out.radius, *it, ks);
            } else if (key == "height") {
                r = FieldCodec<float>::read(out.height, *it, ks);
            } else if (key == "edge") {
                r = FieldCodec<float>::read(out.edge, *it, ks);
            } else {
                return ks.errorText("unknown key; expected center, radius, height or edge");
            }
            if (!r) return r;
        }
        return {};
    }
    static void copy(TerrainPlateau& d, const TerrainPlateau& s, const RefRemap&) { d = s; }
};

namespace {

// Two samples along an axis are the least that enclose a cell.
constexpr int kMinSamples = 2;
// At the limit a terrain has 2049 * 2049 = 4,198,401 samples, about 16 MB of floats.
constexpr int kMaxSamples = 2049;
constexpr float kDefaultHillScale = 32.0f;
// Keeps the division by hillScale_ in generate() away from zero.
constexpr float kMinHillScale = 0.01f;
constexpr int kOctaves = 3;

// Every live terrain in the order it was enabled; the last one is the active terrain.
std::vector<Terrain*>& liveTerrains() {
    // Created on first use, so it does not depend on the order in which static objects are set up.
    // The pointers do not own their terrains; onDisable() and the destructor take them out.
    static std::vector<Terrain*> live;
    return live;
}

// A 32-bit integer hash with good avalanche, so neighbouring lattice points get unrelated
// values.
std::uint32_t mix(std::uint32_t h) {
    // Each step can be undone (a shift-xor, or a multiplication by an odd number), so different
    // inputs never end up with the same hash.
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// The noise value at a lattice point, 0..1.
double lattice(std::int64_t x, std::int64_t z, std::uint32_t seed) {
    // The coordinates are hashed one inside the other, not simply xored together, so (1, 2) and
    // (2, 1) are not tied to one value. Negative coordinates wrap to unsigned in a defined way.
    const std::uint32_t h = mix(seed ^ mix(static_cast<std::uint32_t>(x) ^
                                           mix(static_cast<std::uint32_t>(z) ^ 0x9E3779B9u)));
    // The top 24 bits are kept and divided by the largest 24-bit number, so the range runs from 0
    // up to 1 with both ends reachable.
    return static_cast<double>(h >> 8) * (1.0 / 16777215.0);
}

// Quintic fade: the surface's slope and curvature are continuous across lattice lines, so the
// hills have no creases.
double fade(double t) {
    // fade(0) is 0, fade(0.5) is 0.125 * 4 = 0.5 and fade(1) is 1, so the noise meets the lattice
    // values exactly at the corners.
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

double valueNoise(double x, double z, std::uint32_t seed) {
    // floor, not truncation, keeps cells the same size on both sides of zero: x = -0.25 lies in
    // cell -1 at fraction 0.75.
    const double fx = std::floor(x);
    const double fz = std::floor(z);
    const auto ix = static_cast<std::int64_t>(fx);
    const auto iz = static_cast<std::int64_t>(fz);
    const double u = fade(x - fx);
    const double v = fade(z - fz);
    const double a = lattice(ix, iz, seed);
    const double b = lattice(ix + 1, iz, seed);
    const double c = lattice(ix, iz + 1, seed);
    const double d = lattice(ix + 1, iz + 1, seed);
    // Bilinear blend of the four corners: u = v = 0 leaves a, and u = v = 1 cancels down to d.
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

// Octaves of value noise, each twice the frequency and half the weight of the last, 0..1.
double hills(double x, double z, std::uint32_t seed) {
    double sum = 0;
    double total = 0;
    double weight = 1;
    double frequency = 1;
    for (int octave = 0; octave < kOctaves; ++octave) {
        // Each octave gets its own seed. With a shared one the octaves would read the same
        // lattice, and at (0, 0) all of them would return the same value.
        sum += weight * valueNoise(x * frequency, z * frequency,
                                   seed + static_cast<std::uint32_t>(octave) * 0x632BE5ABu);
        total += weight;
        weight *= 0.5;
        frequency *= 2.0;
    }
    // The weights 1, 0.5 and 0.25 add up to 1.75; dividing by that sum brings the result back to
    // 0..1.
    return sum / total;
}

// Height of a ramp over (x, z) and how much of it shows there (1 on the strip, easing to 0 at
// the edge of the blend).
struct RampInfluence {
    double height = 0;
    double weight = 0;
};

// Finds the nearest point of the ramp's centre line in the ground plane; t gives the height there
// and the distance gives the weight. With width 4 the weight is 1 up to 2 m from the line, 0.5 at
// 3 m and 0 from 4 m on.
RampInfluence rampAt(const TerrainRamp& ramp, double x, double z) {
    const double ax = ramp.from.x;
    const double az = ramp.from.z;
    const double dx = static_cast<double>(ramp.to.x) - ax;
    const double dz = static_cast<double>(ramp.to.z) - az;
    const double lengthSq = dx * dx + dz * dz;
    double t = 0;
    // Clamping t rounds off the ends of the strip. When from and to share the same x and z there
    // is no direction to divide by, so t stays 0 and the ramp becomes a round pad at the height of
    // from.
    if (lengthSq > 0) t = std::clamp(((x - ax) * dx + (z - az) * dz) / lengthSq, 0.0, 1.0);
    const double px = ax + t * dx - x;
    const double pz = az + t * dz - z;
    const double distance = std::sqrt(px * px + pz * pz);
    const double half = 0.5 * ramp.width;
    const double blend = half;
    RampInfluence influence;
    // This is a world height; generate() subtracts origin_.y before mixing it with the grid's own
    // heights.
    influence.height = ramp.from.y + t * (static_cast<double>(ramp.to.y) - ramp.from.y);
    if (distance <= half) {
        influence.weight = 1;
    } else if (distance < half + blend) {
        const double s = (distance - half) / blend;
        influence.weight = 1.0 - s * s * (3.0 - 2.0 * s);
    }
    return influence;
}

double smoothstep(double s) {
    s = std::clamp(s, 0.0, 1.0);
    return s * s * (3.0 - 2.0 * s);
}

// Distance in the ground plane from (x, z) to the channel's polyline.
double distanceToPolyline(const TerrainChannel& channel, double x, double z) {
    // Infinity lets the first segment win, and a channel without segments ends up infinitely far
    // away, so channelCut() returns 0 for it.
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < channel.points.size(); ++i) {
        // Channel points are two-dimensional, so their y member holds the world z.
        const double ax = channel.points[i - 1].x;
        const double az = channel.points[i - 1].y;
        const double dx = static_cast<double>(channel.points[i].x) - ax;
        const double dz = static_cast<double>(channel.points[i].y) - az;
        const double lengthSq = dx * dx + dz * dz;
        double t = 0;
        // A repeated point gives a segment of length zero, which is measured as a single point to
        // avoid dividing by zero.
        if (lengthSq > 0) t = std::clamp(((x - ax) * dx + (z - az) * dz) / lengthSq, 0.0, 1.0);
        const double px = ax + t * dx - x;
        const double pz = az + t * dz - z;
        best = std::min(best, std::sqrt(px * px + pz * pz));
    }
    return best;
}

// How far the channel cuts into the ground at (x, z): its full depth over the middle half of
// its width, easing to nothing at the banks.
double channelCut(const TerrainChannel& channel, double x, double z) {
    // With the default width 6 and depth 2, half is 3 and inner is 1.5: the cut is the full 2 m up
    // to 1.5 m from the line, 1 m at 2.25 m and nothing from 3 m outwards.
    const double half = 0.5 * channel.width;
    const double distance = distanceToPolyline(channel, x, z);
    if (distance >= half) return 0;
    const double inner = 0.5 * half;
    if (distance <= inner) return channel.depth;
    return channel.depth * (1.0 - smoothstep((distance - inner) / (half - inner)));
}

// How much of the plateau's height shows at (x, z): 1 within its radius, falling to 0 over its
// edge.
double plateauWeight(const TerrainPlateau& plateau, double x, double z) {
    // With the default radius 8 and edge 1 the weight is 1 up to 8 m, 0.5 at 8.5 m and 0 from 9 m.
    // The division needs the positive edge that sanitizeFields() insists on.
    const double dx = x - plateau.center.x;
    const double dz = z - plateau.center.y;
    const double distance = std::sqrt(dx * dx + dz * dz);
    if (distance <= plateau.radius) return 1;
    if (distance >= static_cast<double>(plateau.radius) + plateau.edge) return 0;
    return 1.0 - smoothstep((distance - plateau.radius) / plateau.edge);
}

}  // namespace

Terrain::~Terrain() {
    // A world torn down without onDisable must not leave this terrain in the live list.
    std::erase(liveTerrains(), this);
}

void Terrain::describe(TypeBuilder<Terrain>& t) {
    t.field("width", &Terrain::width_)
        .field("depth", &Terrain::depth_)
        .field("spacing", &Terrain::spacing_)
        .field("origin", &Terrain::origin_)
        .field("baseHeight", &Terrain::baseHeight_)
        .field("hillHeight", &Terrain::hillHeight_)
        .field("hillScale", &Terrain::hillScale_)
        .field("seed", &Terrain::seed_)
        .field("ramps", &Terrain::ramps_)
        .field("channels", &Terrain::channels_)
        .field("plateaus", &Terrain::plateaus_);
}

// Since the list is in enabling order, removing its last entry makes the terrain before it active
// again without further bookkeeping.
Terrain* Terrain::active() {
    const std::vector<Terrain*>& live = liveTerrains();
    return live.empty() ? nullptr : live.back();
}

// Repairs the fields in place so that generate() can size its grid and divide without checks of
// its own. It must therefore run first whenever the fields may have changed.
void Terrain::sanitizeFields() {
    const std::string who = "Terrain " + object().path() + ": ";
    auto samples = [&who](int& count, const char* name) {
        const int fixed = std::clamp(count, kMinSamples, kMaxSamples);
        if (fixed == count) return;
        logWarning(who + name + " " + std::to_string(count) + " is outside " +
                   std::to_string(kMinSamples) + ".." + std::to_string(kMaxSamples) + "; using " +
                   std::to_string(fixed));
        count = fixed;
    };
    samples(width_, "width");
    samples(depth_, "depth");
    // The negated comparison also catches NaN, for which every comparison is false; infinity needs
    // the separate isfinite test.
    if (!(spacing_ > 0) || !std::isfinite(spacing_)) {
        logWarning(who + "spacing " + std::to_string(spacing_) + " is not positive; using 1");
        spacing_ = 1.0f;
    }
    // A bad scale falls back to the default of 32, not to the 0.01 minimum, which would pack the
    // hills far more tightly than the samples can show at ordinary spacings.
    if (!(hillScale_ >= kMinHillScale) || !std::isfinite(hillScale_)) {
        logWarning(who + "hillScale " + std::to_string(hillScale_) + " is below 1 cm; using " +
                   std::to_string(kDefaultHillScale));
        hillScale_ = kDefaultHillScale;
    }
    const auto badRamp = [](const TerrainRamp& ramp) { return !(ramp.width > 0); };
    // The test before the removal gives one warning per list, however many ramps are dropped.
    if (std::any_of(ramps_.begin(), ramps_.end(), badRamp)) {
        logWarning(who + "a ramp whose width is not positive is left out");
        std::erase_if(ramps_, badRamp);
    }
    // A negative depth passes this check and raises the ground along the line, because generate()
    // subtracts the cut.
    const auto badChannel = [](const TerrainChannel& c) {
        return !(c.width > 0) || !std::isfinite(c.depth) || !std::isfinite(c.width);
    };
    if (std::any_of(channels_.begin(), channels_.end(), badChannel)) {
        logWarning(who + "a channel whose width is not positive is left out");
        std::erase_if(channels_, badChannel);
    }
    // A radius of 0 is allowed and leaves a mound made of the edge slope alone. A negative height
    // is allowed too and digs a basin.
    const auto badPlateau = [](const TerrainPlateau& p) {
        return !(p.radius >= 0) || !(p.edge > 0) || !std::isfinite(p.height) ||
               !std::isfinite(p.radius) || !std::isfinite(p.edge);
    };
    if (std::any_of(plateaus_.begin(), plateaus_.end(), badPlateau)) {
        logWarning(who +
                   "a plateau with a negative radius or an edge that is not positive is "
                   "left out");
        std::erase_if(plateaus_, badPlateau);
    }
}

void Terrain::generate() {
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(depth_);
    heights_.assign(count, 0.0f);
    // A negative seed wraps to a large unsigned number, so it is as usable as a positive one.
    const auto seed = static_cast<std::uint32_t>(seed_);
    for (int iz = 0; iz < depth_; ++iz) {
        for (int ix = 0; ix < width_; ++ix) {
            // The noise is sampled in coordinates local to the grid, so moving origin carries the
            // hills along. Ramps, channels and plateaus are placed in world coordinates and stay
            // where they are.
            const double localX = static_cast<double>(ix) * spacing_;
            const double localZ = static_cast<double>(iz) * spacing_;
            double height = baseHeight_;
            if (hillHeight_ != 0.0f)
                height += hillHeight_ * hills(localX / hillScale_, localZ / hillScale_, seed);
            const double worldX = origin_.x + localX;
            const double worldZ = origin_.z + localZ;
            // Plateaus add up: where two of height 4 fully overlap, the ground rises by 8.
            // Overlapping channels deepen each other in the same way.
            for (const TerrainPlateau& plateau : plateaus_)
                height += plateau.height * plateauWeight(plateau, worldX, worldZ);
            for (const TerrainChannel& channel : channels_)
                height -= channelCut(channel, worldX, worldZ);
            // A ramp replaces the ground in proportion to its weight, so it has to come after the
            // additive steps. With ground at 2, a ramp at world height 10, origin y 1 and weight
            // 0.5, the target is 9 and the result 2 + 7 * 0.5 = 5.5.
            for (const TerrainRamp& ramp : ramps_) {
                const RampInfluence influence = rampAt(ramp, worldX, worldZ);
                const double rampHeight = influence.height - origin_.y;
                height += (rampHeight - height) * influence.weight;
            }
            heights_[static_cast<std::size_t>(iz) * width_ + ix] = static_cast<float>(height);
        }
    }
}

// The order matters: generate() relies on repaired fields, and rebuild() comes last so that a
// collider made by it takes the new heights.
void Terrain::regenerate() {
    sanitizeFields();
    generate();
    rebuild();
}

bool Terrain::contains(float x, float z) const {
    // Positions are measured in cells, and n samples span n - 1 cells: 129 samples at spacing 1
    // cover 0 to 128 m from the origin, both borders included.
    const double fx = (static_cast<double>(x) - origin_.x) / spacing_;
    const double fz = (static_cast<double>(z) - origin_.z) / spacing_;
    // Written so that a NaN coordinate fails the test too.
    return fx >= 0.0 && fx <= width_ - 1 && fz >= 0.0 && fz <= depth_ - 1;
}

float Terrain::sampleHeight(const Vec3& worldPos) const {
    const float outside = origin_.y + baseHeight_;
    // Before awake() there are no heights to read, so the flat base level answers for every
    // position.
    if (heights_.empty()) return outside;
    return HeightGrid::heightAt(heights_.data(), width_, depth_, spacing_, origin_, worldPos.x,
                                worldPos.z)
        .value_or(outside);
}

TerrainDesc Terrain::desc() const {
    TerrainDesc d;
    d.width = width_;
    d.depth = depth_;
    d.heights = heights_;
    d.spacing = spacing_;
    d.origin = origin_;
    return d;
}

// The heights are made before the base class runs, so a collider created from there on finds a
// filled grid.
void Terrain::awake() {
    sanitizeFields();
    generate();
    PhysicsBody::awake();
}

void Terrain::onEnable() {
    // Read before the push below, since afterwards active() would return this terrain.
    Terrain* previous = active();
    // The entry must be in the list before the base class call, because wantsCollider() answers by
    // comparing with active().
    liveTerrains().push_back(this);
    PhysicsBody::onEnable();
    // The physics world holds one terrain: the one enabled before stands down.
    if (previous != nullptr) previous->syncToPhysics();
}

void Terrain::onDisable() {
    // Erasing first makes wantsCollider() false for this terrain during the base class call and
    // lets active() name its successor. If another terrain was active all along, that one is
    // merely synced again.
    std::erase(liveTerrains(), this);
    PhysicsBody::onDisable();
    // The terrain enabled before this one is the physics terrain again.
    if (Terrain* next = active()) next->syncToPhysics();
}

bool Terrain::wantsCollider() const {
    return active() == this;
}

ColliderId Terrain::createCollider(PhysicsWorld& world, const ColliderInfo& info) {
    // desc() carries only the grid; the collider info from the caller is added here before the
    // world takes it.
    TerrainDesc d = desc();
    d.info = info;
    return world.setTerrain(d);
}

}  // namespace tp
