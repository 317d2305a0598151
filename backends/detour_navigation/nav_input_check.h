// Checks a navmesh build input before any work starts, so bad level data fails with a sentence
// naming the field and value instead of a broken mesh or a crash inside Recast.
#pragma once

#include "engine/result.h"
#include "platform/navigation.h"

namespace tp {

// Ok, or the first problem found.
Result<void> checkNavInput(const NavBuildInput& input);

}  // namespace tp
