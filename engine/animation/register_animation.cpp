/*
 * Adds Animation and Animator to the shared type registry, each under its own name as a string.
 */
#include "engine/animation/register_animation.h"

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/type_builder.h"

namespace tp {

void registerAnimationTypes() {
    TypeRegistry& registry = types();
    registry.add<Animation>("Animation");
    registry.add<Animator>("Animator");
}

}  // namespace tp
