/*
 * Registers the engine's component types and then the game's, in one fixed sequence of calls.
 * Single types such as AudioSource register through their own static registerType, while groups
 * such as UI and physics go through one function each. It returns nothing to check.
 */
#include "apps/common/component_types.h"

#include "engine/animation/register_animation.h"
#include "engine/audio_source.h"
#include "engine/navigation/register_navigation.h"
#include "engine/physics/register_physics.h"
#include "engine/render/chase_camera.h"
#include "engine/render/cut_scene_shot.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/world_bar.h"
#include "engine/scenery/forest.h"
#include "engine/ui/register_ui.h"
#include "game/register_game_types.h"

namespace tp {

void registerAllComponentTypes() {
    AudioSource::registerType();
    registerUiTypes();
    registerPhysicsTypes();
    registerNavigationTypes();
    registerAnimationTypes();
    MeshRenderer::registerType();
    WorldBar::registerType();
    ChaseCamera::registerType();
    CutSceneShot::registerType();
    Forest::registerType();
    registerGameTypes();
}

}  // namespace tp
