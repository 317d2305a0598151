/*
 * Scatters trees and rocks as child objects over a rectangle when the component awakes. The fields
 * are repaired first; then each attempt draws a spot and a look from a seeded generator, and the
 * spot is dropped if the ground is too low, a clearing covers it or something placed stands too
 * near. Trees go first and share one grid with the rocks, so rocks keep clear of both. The counts
 * are attempts: a refused spot is not replaced, so fewer objects may appear.
 */
#include "engine/scenery/forest.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/terrain.h"
#include "engine/reflection.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/world.h"

namespace tp {

// A clearing in scene data: {"center": [x, z], "radius": r}.
template <>
struct FieldCodec<ForestClearing> {
    static constexpr const char* expected = "{\"center\": [x, z], \"radius\": r}";
    static Result<void> read(ForestClearing& out, const nlohmann::json& v, const LoadScope& s) {
        // Both keys are required, and this test must come first: operator[] on a const json needs
        // the key to exist.
        if (!v.is_object() || !v.contains("center") || !v.contains("radius"))
            return s.error(expected, v);
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() != "center" && it.key() != "radius")
                return s.child(it.key()).errorText("unknown key; expected center or radius");
        }
        out = ForestClearing{};
        if (auto r = FieldCodec<Vec2>::read(out.center, v["center"], s.child("center")); !r)
            return r;
        return FieldCodec<float>::read(out.radius, v["radius"], s.child("radius"));
    }
    static void copy(ForestClearing& d, const ForestClearing& s, const RefRemap&) { d = s; }
};

namespace {

constexpr int kMaxItems = 20000;

// A small counter-based generator: the n-th draw of a seed is the same everywhere, and
// drawing for trees never changes the rocks.
class ScatterRandom {
  public:
    explicit ScatterRandom(std::uint32_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // Uniform in [0, 1).
    double next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 53 bits, as many as a double holds exactly, divided by 2 to the 53rd, so the
        // result stays below 1.
        return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    }
    // The draw is narrowed to float, which can round a value just below 1 up to 1, so b itself can
    // come out.
    float between(float a, float b) { return a + static_cast<float>(next()) * (b - a); }

  private:
    std::uint64_t state_;
};

Color shade(const Color& base, float amount) {
    // A tint above 1 could push a channel past the range, hence the clamp; alpha is kept. A red of
    // 0.5 at 1.15 becomes 0.575.
    return {std::clamp(base.r * amount, 0.0f, 1.0f), std::clamp(base.g * amount, 0.0f, 1.0f),
            std::clamp(base.b * amount, 0.0f, 1.0f), base.a};
}

}  // namespace

void Forest::describe(TypeBuilder<Forest>& t) {
    // These names are the keys scene files use under "fields", so renaming one breaks the scenes
    // that set it.
    t.field("seed", &Forest::seed_)
        .field("areaMin", &Forest::areaMin_)
        .field("areaMax", &Forest::areaMax_)
        .field("trees", &Forest::trees_)
        .field("rocks", &Forest::rocks_)
        .field("broadleafShare", &Forest::broadleafShare_)
        .field("minGround", &Forest::minGround_)
        .field("clearings", &Forest::clearings_)
        .field("spacing", &Forest::spacing_);
}

void Forest::registerType() {
    types().add<Forest>("Forest");
}

// Repairs bad values with a warning instead of failing the scene. It has to run before placement,
// which relies on these ranges.
void Forest::sanitizeFields() {
    const std::string who = "Forest " + object().path() + ": ";
    auto count = [&who](int& n, const char* name) {
        // 25000 becomes 20000 and -3 becomes 0.
        const int fixed = std::clamp(n, 0, kMaxItems);
        if (fixed == n) return;
        logWarning(who + name + " " + std::to_string(n) + " is outside 0.." +
                   std::to_string(kMaxItems) + "; using " + std::to_string(fixed));
        n = fixed;
    };
    count(trees_, "trees");
    count(rocks_, "rocks");
    // Written as a negated range test so that NaN, which fails every comparison, is replaced too.
    if (!(broadleafShare_ >= 0 && broadleafShare_ <= 1)) {
        logWarning(who + "broadleafShare is outside 0..1; using 0.3");
        broadleafShare_ = 0.3f;
    }
    if (!(spacing_ >= 0) || !std::isfinite(spacing_)) {
        logWarning(who + "spacing is negative; using 2.5");
        spacing_ = 2.5f;
    }
    if (!std::isfinite(areaMin_.x) || !std::isfinite(areaMin_.y) || !std::isfinite(areaMax_.x) ||
        !std::isfinite(areaMax_.y)) {
        logWarning(who + "the area is not finite; placing nothing");
        // Zero counts skip both loops; otherwise non-finite spots would reach the grid, where
        // converting them to int is undefined.
        trees_ = rocks_ = 0;
    }
}

std::int64_t Forest::TrunkGrid::key(int cx, int cz) {
    // Packs cx into the high half and cz into the low half, one key for each pair. The unsigned
    // cast stops a negative cz from spreading its sign into the high half: cx 1, cz -1 gives
    // 0x00000001FFFFFFFF.
    return (static_cast<std::int64_t>(cx) << 32) ^ static_cast<std::uint32_t>(cz);
}

// The lower bound keeps a spacing of 0 from causing a division by zero.
Forest::TrunkGrid::TrunkGrid(float cell) : cell_(std::max(cell, 0.5f)) {}

bool Forest::TrunkGrid::nearAny(const Vec2& spot, float distance) const {
    // floor, not a plain cast, which would merge the cells on both sides of zero: with cells of
    // 2.5, x -0.5 belongs to cell -1. The y of a Vec2 is the world z.
    const int cx = static_cast<int>(std::floor(spot.x / cell_));
    const int cz = static_cast<int>(std::floor(spot.y / cell_));
    const float minSq = distance * distance;
    // Nine cells are enough only while distance is no larger than cell_. With both at 2.5, a spot
    // at x 6 lies in cell 2 and the search covers x from 2.5 to 10.
    for (int dz = -1; dz <= 1; ++dz) {
        for (int dx = -1; dx <= 1; ++dx) {
            const auto it = cells_.find(key(cx + dx, cz + dz));
            if (it == cells_.end()) continue;
            for (const Vec2& t : it->second) {
                const Vec2 d = t - spot;
                // Strictly less, so trunks exactly the spacing apart are allowed and a spacing of
                // 0 refuses nothing.
                if (d.x * d.x + d.y * d.y < minSq) return true;
            }
        }
    }
    return false;
}

void Forest::TrunkGrid::add(const Vec2& spot) {
    const int cx = static_cast<int>(std::floor(spot.x / cell_));
    const int cz = static_cast<int>(std::floor(spot.y / cell_));
    cells_[key(cx, cz)].push_back(spot);
}

bool Forest::blocked(const Vec2& spot, float groundHeight, const TrunkGrid& trunks) const {
    // Without a terrain the ground counts as 0, so a minGround_ above 0 then refuses every spot.
    if (groundHeight < minGround_) return true;
    for (const ForestClearing& c : clearings_)
        if (glm::distance(spot, c.center) < c.radius) return true;
    return trunks.nearAny(spot, spacing_);
}

void Forest::awake() {
    // A second call must not plant a second set over the first.
    if (placed_) return;
    placed_ = true;
    sanitizeFields();
    const Terrain* terrain = Terrain::active();
    if (terrain == nullptr && (trees_ > 0 || rocks_ > 0))
        logWarning("Forest " + object().path() + ": no active terrain; trees stand at height 0");
    // Sorts the corners on each axis, so areaMin and areaMax may be given in any order.
    const Vec2 lo = glm::min(areaMin_, areaMax_);
    const Vec2 hi = glm::max(areaMin_, areaMax_);
    World& world = object().world();
    // Cells as large as the spacing: a trunk too close lies in the same or a neighbouring cell.
    TrunkGrid trunks(spacing_);

    ScatterRandom treeRandom(static_cast<std::uint32_t>(seed_) * 2u + 1u);
    const Color pine{0.16f, 0.36f, 0.2f, 1.0f};
    const Color broadleaf{0.3f, 0.52f, 0.22f, 1.0f};
    for (int i = 0; i < trees_; ++i) {
        // All draws of an attempt are made before the spot is tested, so a refused tree uses up as
        // many as a placed one and later trees keep their spots and looks. Braces fix the order of
        // the two draws, x before z.
        const Vec2 spot{treeRandom.between(lo.x, hi.x), treeRandom.between(lo.y, hi.y)};
        const float scale = treeRandom.between(0.8f, 1.4f);
        const float yaw = treeRandom.between(0.0f, 360.0f);
        // A share of 0 never passes and a share of 1 always does, because next() stays below 1.
        const bool isBroadleaf = treeRandom.next() < broadleafShare_;
        const float tint = treeRandom.between(0.85f, 1.15f);
        const float ground = terrain ? terrain->sampleHeight({spot.x, 0.0f, spot.y}) : 0.0f;
        if (blocked(spot, ground, trunks)) continue;
        trunks.add(spot);
        // Numbered by trees placed, not by attempts, so the names have no gaps.
        SceneObject* tree = world.createObject("Tree" + std::to_string(placedTrees_), &object());
        // Takes world values, so the area is in world coordinates and not relative to the forest
        // object.
        tree->setPosition({spot.x, ground, spot.y});
        tree->setEulerAngles({0.0f, yaw, 0.0f});
        auto* look = tree->addComponent<MeshRenderer>();
        look->setShape(isBroadleaf ? MeshShape::Broadleaf : MeshShape::Pine);
        look->setColor(shade(isBroadleaf ? broadleaf : pine, tint));
        // A pine at scale 1 is 8 high and 3.6 wide; its trunk capsule has radius 0.35 and height
        // 4, centred at 2, half its own height.
        const float height = (isBroadleaf ? 6.0f : 8.0f) * scale;
        look->setSize({height * 0.45f, height, height * 0.45f});
        // The trunk is what blocks: a thin capsule standing on the ground.
        auto* trunk = tree->addComponent<CapsuleCollider>();
        trunk->setRadius(0.35f * scale);
        trunk->setHeight(height * 0.5f);
        trunk->setCenter({0.0f, height * 0.25f, 0.0f});
        ++placedTrees_;
    }

    // The number of trees does not alter the rock draws, but it can alter which rocks are kept,
    // since the grid already holds the trees.
    ScatterRandom rockRandom(static_cast<std::uint32_t>(seed_) * 2u + 2u);
    const Color stone{0.5f, 0.49f, 0.47f, 1.0f};
    for (int i = 0; i < rocks_; ++i) {
        const Vec2 spot{rockRandom.between(lo.x, hi.x), rockRandom.between(lo.y, hi.y)};
        const float size = rockRandom.between(0.8f, 2.6f);
        const float yaw = rockRandom.between(0.0f, 360.0f);
        const float tint = rockRandom.between(0.85f, 1.15f);
        const float ground = terrain ? terrain->sampleHeight({spot.x, 0.0f, spot.y}) : 0.0f;
        if (blocked(spot, ground, trunks)) continue;
        trunks.add(spot);
        SceneObject* rock = world.createObject("Rock" + std::to_string(placedRocks_), &object());
        // Sunk a little so no gap shows under it on a slope.
        rock->setPosition({spot.x, ground - 0.15f * size, spot.y});
        rock->setEulerAngles({0.0f, yaw, 0.0f});
        auto* look = rock->addComponent<MeshRenderer>();
        look->setShape(MeshShape::Rock);
        look->setColor(shade(stone, tint));
        look->setSize({size, size * 0.7f, size});
        auto* box = rock->addComponent<BoxCollider>();
        // Narrower than the visible rock: size 2 gives a box of 1.6 by 1.4 by 1.6, centred 0.6
        // above the object's origin, which itself lies 0.3 below the ground.
        box->setSize({size * 0.8f, size * 0.7f, size * 0.8f});
        box->setCenter({0.0f, size * 0.3f, 0.0f});
        ++placedRocks_;
    }
}

}  // namespace tp
