// A 64-bit key of everything a navmesh is built from, so a cached mesh is used only for exactly
// the input (and build code version) it was made from.
#pragma once

#include <cstdint>

#include "platform/navigation.h"

namespace tp {

// FNV-1a over the bit patterns of every field, in a fixed order; the same input gives the same
// key on every run. Cost: one pass over the height grid.
std::uint64_t navInputKey(const NavBuildInput& input);

}  // namespace tp
