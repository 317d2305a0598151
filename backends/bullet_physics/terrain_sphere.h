// Whether a sphere reaches the terrain's surface: the closest point of each triangle under the
// sphere (the cells its shadow covers, each split as HeightGrid splits it), without Bullet's
// general convex-against-heightfield machinery (about a microsecond per triangle there; tens of
// nanoseconds here for a sphere over a few cells, most of them ruled out by their heights).
#pragma once

#include "engine/height_grid.h"
#include "engine/math.h"

namespace tp {

// True when some point of the surface lies closer than radius + margin to centre (metres): a
// sphere that only grazes the surface does not reach it, as in Bullet's own test.
bool sphereReachesTerrain(const HeightGrid& grid, const Vec3& centre, float radius, float margin);

}  // namespace tp
