// SceneRenderer: the 3D view of a world as its main camera (engine/ui/camera.h) sees it.
//
// One frame, into the framebuffer bound when render() is called:
//   1. the sun's shadow map (shadow_map.h) over the ground around the camera: every mesh
//      renderer that casts shadows and may throw one into it, in its low-detail mesh. The
//      terrain receives shadows but casts none: with the sun this high, a slope turned far
//      enough away to lie in a hill's shadow is already dark from facing away.
//   2. every enabled MeshRenderer (engine/render/mesh_renderer.h) of an active object whose
//      bounding sphere may be in view and nearer than the end of the fog, instanced by shape
//      (shape_meshes.h), nearest first; those covering few pixels in their low-detail mesh
//   3. the active terrain (engine/physics/terrain.h), coloured by slope and height: grass on
//      the flat, dirt on slopes, rock on steep ground, light tops on high hills
//   4. the sky where nothing was drawn: a gradient from the horizon colour to the zenith with
//      a glow around the sun
//   5. water last, see-through, with moving ripples and a sun glint, farthest first: its alpha
//      is the component's colour alpha when below 1, else SceneLook::waterAlpha
// Every lit surface takes the sun (shadowed), a sky/ground ambient and distance fog towards the
// horizon colour. Other shapes are opaque whatever their alpha.
//
// The terrain's mesh is uploaded once and again only when its samples change (a regenerated
// or a different terrain; comparing them costs about 20 microseconds for 257 x 257 samples);
// mesh renderers are gathered every frame, so moving, enabling or adding one needs nothing from
// the caller.
//
// Needs the GL context it was created in to be current for every call and for its destruction.
// Main thread only.
#pragma once

#include <memory>

#include "backends/gl_render/render_stats.h"
#include "engine/math.h"

namespace tp {

class World;

// How the scene looks. Colours are display colours (no gamma conversion).
struct SceneLook {
    Vec3 towardSun = glm::normalize(Vec3(0.45f, 0.75f, 0.3f));  // unit, pointing at the sun
    Vec3 sunColor{1.0f, 0.95f, 0.85f};
    Vec3 skyAmbient{0.42f, 0.47f, 0.55f};     // light from above
    Vec3 groundAmbient{0.25f, 0.23f, 0.20f};  // light bounced from below
    Vec3 zenith{0.30f, 0.50f, 0.82f};
    Vec3 horizon{0.74f, 0.83f, 0.92f};  // also the fog colour and the colour with no camera
    float fogStart = 70.0f;             // metres from the camera; never beyond the far clip
    float fogEnd = 320.0f;
    bool shadows = true;         // may change at any frame
    float shadowRadius = 60.0f;  // metres of ground around the view that get shadows
    int shadowMapSize = 2048;    // texels a side; read when the renderer is created
    float waterAlpha = 0.6f;
};

class SceneRenderer {
  public:
    // Builds the shaders, shape meshes and shadow map in the current context. nullptr with one
    // logged error when a shader does not build.
    static std::unique_ptr<SceneRenderer> create(const SceneLook& look = {});
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws the world's 3D view into the bound framebuffer (width x height pixels; nothing is
    // drawn when either is below 1) and fills stats. The bound framebuffer is bound again when
    // it returns, with depth test, blending and face culling off and no program or vertex
    // array bound, ready for the UI.
    void render(const World& world, int width, int height, RenderStats& stats);

    SceneLook& look() { return look_; }

  private:
    struct Gpu;
    SceneRenderer();

    SceneLook look_;
    std::unique_ptr<Gpu> gpu_;
};

}  // namespace tp
