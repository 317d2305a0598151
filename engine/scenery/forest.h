// Forest: the trees and rocks of a level, scattered from a seed over an area of the active
// terrain. Each tree or rock becomes a child object with a MeshRenderer (what it looks like)
// and a static collider (what blocks the wolf, the animals and the navigation mesh), so the
// renderer, physics and navigation see them as any other object.
//
// Scene fields (registered type "Forest"):
//   seed           whole number; the same fields and terrain give the same forest on every run
//                  and machine (the game's own random numbers are not used, so a forest never
//                  shifts them)
//   areaMin        [x, z] world corner of the area, default [-60, -60]
//   areaMax        [x, z] the opposite corner, default [60, 60]
//   trees          how many trees to try to place, 0..20000, default 200
//   rocks          how many rocks to try to place, 0..20000, default 40
//   broadleafShare 0..1, the share of broadleaf trees among the trees (the rest are pines),
//                  default 0.3
//   minGround      metres; nothing stands where the ground is lower (river beds), default -1e9
//   clearings      a list of {"center": [x, z], "radius": r}: nothing stands inside (start
//                  points, goals, the paths between them)
//   spacing        metres, the least distance between two trunks, default 2.5
// A spot that fails a rule is skipped, not retried elsewhere, so a crowded area simply holds
// fewer trees. Placed when the forest awakes, on the active terrain of that moment: in a level,
// list the Terrain object before the Forest and the navigation surface after both, so the
// ground is there for the trees and the trees are there for the mesh. The children live and
// die with the forest's object. Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace tp {

template <class T>
class TypeBuilder;

// A round patch kept free of trees and rocks.
struct ForestClearing {
    Vec2 center{0.0f};
    float radius = 5.0f;
};

class Forest : public Component {
  public:
    static void describe(TypeBuilder<Forest>& t);
    static void registerType();

    // Trees and rocks the fields ask for, before any is placed or left out.
    long requestedCount() const { return static_cast<long>(trees_) + rocks_; }
    // Trees and rocks placed (0 before the forest awakes).
    int placedTrees() const { return placedTrees_; }
    int placedRocks() const { return placedRocks_; }

  protected:
    void awake() override;

  private:
    // Trunks placed so far, bucketed by square cells for the spacing test.
    class TrunkGrid {
      public:
        explicit TrunkGrid(float cell);
        bool nearAny(const Vec2& spot, float distance) const;
        void add(const Vec2& spot);

      private:
        static std::int64_t key(int cx, int cz);
        float cell_;
        std::unordered_map<std::int64_t, std::vector<Vec2>> cells_;
    };

    void sanitizeFields();
    bool blocked(const Vec2& spot, float groundHeight, const TrunkGrid& trunks) const;

    int seed_ = 0;
    Vec2 areaMin_{-60.0f, -60.0f};
    Vec2 areaMax_{60.0f, 60.0f};
    int trees_ = 200;
    int rocks_ = 40;
    float broadleafShare_ = 0.3f;
    float minGround_ = -1e9f;
    std::vector<ForestClearing> clearings_;
    float spacing_ = 2.5f;

    int placedTrees_ = 0;
    int placedRocks_ = 0;
    bool placed_ = false;
};

}  // namespace tp
