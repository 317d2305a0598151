#include "backends/gl_render/scene_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <optional>
#include <vector>

#include "backends/gl_render/frustum.h"
#include "backends/gl_render/scene_shaders.h"
#include "backends/gl_render/shader_program.h"
#include "backends/gl_render/shadow_map.h"
#include "backends/gl_render/shape_meshes.h"
#include "backends/gl_render/terrain_mesh.h"
#include "engine/log.h"
#include "engine/physics/terrain.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene_object.h"
#include "engine/ui/camera.h"
#include "engine/world.h"

namespace tp {

namespace {

constexpr std::size_t kShapeCount = kAllMeshShapes.size();
constexpr std::size_t kDetails = 2;  // ShapeDetail::Full, ShapeDetail::Low
constexpr std::size_t kBatchCount = kShapeCount * kDetails;
constexpr GLuint kShadowTextureUnit = 1;  // unit 0 is left to the UI
// An instance whose bounding sphere's radius covers less than this fraction of half the
// screen's height is drawn with its low-detail mesh: about 60 pixels across on a 720-pixel
// screen, where the two can hardly be told apart.
constexpr float kFullDetailScreenFraction = 0.08f;

// What one instance of a shape carries to the GPU: its model matrix and colour.
struct Instance {
    Mat4 model;
    Vec4 color;
};
static_assert(sizeof(Instance) == 80, "instance attributes assume a tightly packed struct");

// kAllMeshShapes lists the shapes in the enumeration's order, so a shape's value is its index.
std::size_t shapeIndex(MeshShape shape) {
    return static_cast<std::size_t>(shape);
}

// Instances are drawn in batches of one shape at one detail.
std::size_t batchIndex(std::size_t shape, ShapeDetail detail) {
    return shape * kDetails + (detail == ShapeDetail::Full ? 0 : 1);
}

MeshShape batchShape(std::size_t batch) {
    return kAllMeshShapes[batch / kDetails];
}

// Uniform locations of a lit program (shapes and terrain share the lighting block).
struct LitUniforms {
    GLint viewProjection = -1;
    GLint towardSun = -1, sunColor = -1, skyAmbient = -1, groundAmbient = -1;
    GLint cameraPosition = -1, fogColor = -1, fogRange = -1;
    GLint shadows = -1, shadowMap = -1, lightViewProjection = -1, shadowTexel = -1,
          shadowNormalOffset = -1;

    void find(const ShaderProgram& p) {
        viewProjection = p.location("uViewProjection");
        towardSun = p.location("uTowardSun");
        sunColor = p.location("uSunColor");
        skyAmbient = p.location("uSkyAmbient");
        groundAmbient = p.location("uGroundAmbient");
        cameraPosition = p.location("uCameraPosition");
        fogColor = p.location("uFogColor");
        fogRange = p.location("uFogRange");
        shadows = p.location("uShadows");
        shadowMap = p.location("uShadowMap");
        lightViewProjection = p.location("uLightViewProjection");
        shadowTexel = p.location("uShadowTexel");
        shadowNormalOffset = p.location("uShadowNormalOffset");
    }
};

// Everything the frame computes once and every lit program needs.
struct FrameLighting {
    Mat4 viewProjection{1.0f};
    Vec3 cameraPosition{0.0f};
    Vec2 fogRange{0.0f};
    bool shadows = false;
    Mat4 lightViewProjection{1.0f};
    float shadowTexel = 0;
    float shadowNormalOffset = 0;
};

struct GpuMesh {
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
};

// A sphere in unit space around both details of a shape, for culling.
struct ShapeBounds {
    Vec3 centre{0.0f};
    float radius = 0;
};

// The uploaded terrain and the samples it was made from, to notice a regenerated or another
// terrain.
struct GpuTerrain {
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    std::vector<TerrainPatch> patches;
    float minHeight = 0;
    float maxHeight = 0;
    bool loaded = false;
    int width = 0;
    int depth = 0;
    float spacing = 0;
    Vec3 origin{0.0f};
    std::vector<float> heights;

    bool matches(const Terrain& t) const {
        return loaded && width == t.width() && depth == t.depth() && spacing == t.spacing() &&
               origin == t.origin() && heights.size() == t.heights().size() &&
               std::memcmp(heights.data(), t.heights().data(), heights.size() * sizeof(float)) == 0;
    }
};

void setVec3(GLint location, const Vec3& v) {
    glUniform3f(location, v.x, v.y, v.z);
}

void setMat4(GLint location, const Mat4& m) {
    glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
}

// The largest stretch of a model matrix's axes: a unit bound grows by this much.
float maxAxisScale(const Mat4& m) {
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

void gatherRenderers(const SceneObject& object, std::vector<const MeshRenderer*>& out) {
    if (!object.activeInHierarchy()) return;
    for (const auto& component : object.components()) {
        const auto* renderer = dynamic_cast<const MeshRenderer*>(component.get());
        if (renderer != nullptr && renderer->isActiveAndEnabled()) out.push_back(renderer);
    }
    for (const SceneObject* child : object.children())
        gatherRenderers(*child, out);
}

}  // namespace

struct SceneRenderer::Gpu {
    ShaderProgram shapeProgram;
    ShaderProgram shapeDepthProgram;
    ShaderProgram terrainProgram;
    ShaderProgram skyProgram;
    LitUniforms shapeLit;
    LitUniforms terrainLit;
    GLint shapeCapsule = -1, shapeWater = -1, shapeTime = -1;
    GLint shapeDepthViewProjection = -1, shapeDepthCapsule = -1;
    GLint terrainHeightRange = -1;
    GLint skyInverseViewProjection = -1, skyZenith = -1, skyHorizon = -1, skyTowardSun = -1,
          skySunColor = -1;

    std::array<GpuMesh, kBatchCount> meshes;
    std::array<ShapeBounds, kShapeCount> bounds;
    GpuTerrain terrain;
    std::optional<ShadowMap> shadowMap;
    GLuint emptyVertexArray = 0;  // the sky's triangle has no attributes, but core GL needs one
    GLuint instanceBuffer = 0;
    std::size_t instanceCapacity = 0;  // bytes

    // Per-frame lists, kept to reuse their memory.
    std::vector<const MeshRenderer*> renderers;
    std::array<std::vector<Instance>, kBatchCount> visible;
    std::array<std::vector<Instance>, kBatchCount> casters;
    std::vector<Instance> staging;
    std::vector<std::pair<float, std::size_t>> patchOrder;

    ~Gpu() {
        for (GpuMesh& s : meshes) {
            glDeleteVertexArrays(1, &s.vertexArray);
            glDeleteBuffers(1, &s.vertexBuffer);
            glDeleteBuffers(1, &s.indexBuffer);
        }
        glDeleteVertexArrays(1, &terrain.vertexArray);
        glDeleteBuffers(1, &terrain.vertexBuffer);
        glDeleteBuffers(1, &terrain.indexBuffer);
        glDeleteVertexArrays(1, &emptyVertexArray);
        glDeleteBuffers(1, &instanceBuffer);
    }

    void uploadShape(MeshShape shape) {
        const ShapeMesh full = buildShapeMesh(shape, ShapeDetail::Full);
        const ShapeMesh low = buildShapeMesh(shape, ShapeDetail::Low);
        ShapeBounds& b = bounds[shapeIndex(shape)];
        b.centre = full.boundsCentre;
        b.radius = std::max(full.boundsRadius,
                            low.boundsRadius + glm::distance(low.boundsCentre, full.boundsCentre));
        uploadMesh(full, meshes[batchIndex(shapeIndex(shape), ShapeDetail::Full)]);
        uploadMesh(low, meshes[batchIndex(shapeIndex(shape), ShapeDetail::Low)]);
    }

    void uploadMesh(const ShapeMesh& mesh, GpuMesh& s) {
        s.indexCount = static_cast<GLsizei>(mesh.indices.size());
        glGenVertexArrays(1, &s.vertexArray);
        glBindVertexArray(s.vertexArray);
        glGenBuffers(1, &s.vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(ShapeVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &s.indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(ShapeVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ShapeVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ShapeVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ShapeVertex, tint)));
        // The instance attributes are pointed into the frame's instance buffer at each draw.
        for (GLuint a = 3; a <= 7; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
    }

    void uploadTerrain(const Terrain& t) {
        const TerrainMeshData mesh =
            buildTerrainMesh(t.width(), t.depth(), t.spacing(), t.origin(), t.heights());
        if (terrain.vertexArray == 0) {
            glGenVertexArrays(1, &terrain.vertexArray);
            glGenBuffers(1, &terrain.vertexBuffer);
            glGenBuffers(1, &terrain.indexBuffer);
        }
        glBindVertexArray(terrain.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, terrain.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(TerrainVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, terrain.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(TerrainVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(TerrainVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(TerrainVertex, normal)));
        glBindVertexArray(0);
        terrain.patches = mesh.patches;
        terrain.minHeight = mesh.minHeight;
        terrain.maxHeight = mesh.maxHeight;
        terrain.width = t.width();
        terrain.depth = t.depth();
        terrain.spacing = t.spacing();
        terrain.origin = t.origin();
        terrain.heights = t.heights();
        terrain.loaded = true;
    }

    // Points a batch's instance attributes at a run of the frame's instance buffer and draws.
    void drawBatch(std::size_t batch, std::size_t firstInstance, std::size_t count,
                   RenderStats& stats) const {
        const GpuMesh& s = meshes[batch];
        glBindVertexArray(s.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const std::size_t base = firstInstance * sizeof(Instance);
        const auto stride = static_cast<GLsizei>(sizeof(Instance));
        for (GLuint column = 0; column < 4; ++column)
            glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + column * sizeof(Vec4)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, color)));
        glDrawElementsInstanced(GL_TRIANGLES, s.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(count));
        ++stats.drawCalls;
    }

    // The patches in view, nearest first so the depth test spares the shading of what lies
    // behind.
    void drawTerrain(const Frustum& frustum, const Vec3& eye, RenderStats& stats) {
        patchOrder.clear();
        for (std::size_t i = 0; i < terrain.patches.size(); ++i) {
            const TerrainPatch& patch = terrain.patches[i];
            if (!frustum.intersectsBox(patch.boundsMin, patch.boundsMax)) continue;
            const Vec3 nearest = glm::clamp(eye, patch.boundsMin, patch.boundsMax);
            patchOrder.emplace_back(glm::distance(nearest, eye), i);
        }
        std::sort(patchOrder.begin(), patchOrder.end());
        glBindVertexArray(terrain.vertexArray);
        for (const auto& [distance, i] : patchOrder) {
            const TerrainPatch& patch = terrain.patches[i];
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(patch.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(patch.firstIndex * sizeof(std::uint32_t)));
            ++stats.drawCalls;
        }
    }

    // Copies every list of the frame into one buffer upload; returns where each list starts.
    void uploadInstances(std::array<std::size_t, kBatchCount>& visibleStart,
                         std::array<std::size_t, kBatchCount>& casterStart) {
        staging.clear();
        for (std::size_t s = 0; s < kBatchCount; ++s) {
            visibleStart[s] = staging.size();
            staging.insert(staging.end(), visible[s].begin(), visible[s].end());
            casterStart[s] = staging.size();
            staging.insert(staging.end(), casters[s].begin(), casters[s].end());
        }
        const std::size_t bytes = std::max<std::size_t>(staging.size() * sizeof(Instance), 1);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // A fresh store each frame, so the driver need not wait for last frame's draws.
        if (bytes > instanceCapacity) instanceCapacity = std::max(bytes, instanceCapacity * 3 / 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr,
                     GL_STREAM_DRAW);
        if (!staging.empty())
            glBufferSubData(GL_ARRAY_BUFFER, 0,
                            static_cast<GLsizeiptr>(staging.size() * sizeof(Instance)),
                            staging.data());
    }
};

SceneRenderer::SceneRenderer() : gpu_(std::make_unique<Gpu>()) {}

SceneRenderer::~SceneRenderer() = default;

std::unique_ptr<SceneRenderer> SceneRenderer::create(const SceneLook& look) {
    namespace shaders = scene_shaders;
    std::unique_ptr<SceneRenderer> renderer(new SceneRenderer());
    renderer->look_ = look;
    Gpu& gpu = *renderer->gpu_;

    struct Build {
        ShaderProgram* target;
        const char* name;
        std::string vertex;
        std::string fragment;
    };
    const Build builds[] = {
        {&gpu.shapeProgram, "shapes", std::string(shaders::kShapeVertex), shaders::shapeFragment()},
        {&gpu.shapeDepthProgram, "shape shadows", std::string(shaders::kShapeVertex),
         std::string(shaders::kDepthFragment)},
        {&gpu.terrainProgram, "terrain", std::string(shaders::kTerrainVertex),
         shaders::terrainFragment()},
        {&gpu.skyProgram, "sky", std::string(shaders::kSkyVertex),
         std::string(shaders::kSkyFragment)},
    };
    for (const Build& b : builds) {
        Result<ShaderProgram> program = ShaderProgram::build(b.name, b.vertex, b.fragment);
        if (!program) {
            logError("renderer: " + program.error().message);
            return nullptr;
        }
        *b.target = std::move(program.value());
    }

    gpu.shapeLit.find(gpu.shapeProgram);
    gpu.terrainLit.find(gpu.terrainProgram);
    gpu.shapeCapsule = gpu.shapeProgram.location("uCapsule");
    gpu.shapeWater = gpu.shapeProgram.location("uWater");
    gpu.shapeTime = gpu.shapeProgram.location("uTime");
    gpu.shapeDepthViewProjection = gpu.shapeDepthProgram.location("uViewProjection");
    gpu.shapeDepthCapsule = gpu.shapeDepthProgram.location("uCapsule");
    gpu.terrainHeightRange = gpu.terrainProgram.location("uHeightRange");
    gpu.skyInverseViewProjection = gpu.skyProgram.location("uInverseViewProjection");
    gpu.skyZenith = gpu.skyProgram.location("uZenith");
    gpu.skyHorizon = gpu.skyProgram.location("uHorizon");
    gpu.skyTowardSun = gpu.skyProgram.location("uTowardSun");
    gpu.skySunColor = gpu.skyProgram.location("uSunColor");

    glGenBuffers(1, &gpu.instanceBuffer);
    glGenVertexArrays(1, &gpu.emptyVertexArray);
    for (MeshShape shape : kAllMeshShapes)
        gpu.uploadShape(shape);
    // Made even while shadows are off, so they can be turned on at any frame.
    gpu.shadowMap.emplace(look.shadowMapSize);
    if (!gpu.shadowMap->valid()) gpu.shadowMap.reset();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return renderer;
}

void SceneRenderer::render(const World& world, int width, int height, RenderStats& stats) {
    stats = RenderStats{};
    if (width < 1 || height < 1) return;
    Gpu& gpu = *gpu_;

    // The caller's framebuffer (a window's or an offscreen one) is where the frame goes; the
    // shadow pass binds its own in between.
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);

    const auto restore = [&] {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
        glViewport(0, 0, width, height);
    };

    const Camera* camera = Camera::main();
    if (camera != nullptr && &camera->world() != &world) camera = nullptr;
    if (camera == nullptr) {
        // Nothing to look through: the frame is the sky's horizon colour, for the UI to cover.
        restore();
        glClearColor(look_.horizon.r, look_.horizon.g, look_.horizon.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    // The camera looks along its object's +z with +y up; OpenGL's eye space looks down -z, so
    // the view flips z. That mirror turns outward faces clockwise on screen (see glFrontFace).
    const SceneObject& eye = camera->object();
    const Vec3 eyePosition = eye.position();
    const Quat eyeRotation = eye.rotation();
    const Mat4 eyePose = glm::translate(Mat4(1.0f), eyePosition) * glm::mat4_cast(eyeRotation);
    const Mat4 view = glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(eyePose);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Mat4 projection = glm::perspective(glm::radians(camera->fieldOfView()), aspect,
                                             camera->nearClip(), camera->farClip());
    const Mat4 viewProjection = projection * view;
    const Frustum viewFrustum = Frustum::fromMatrix(viewProjection);

    const Terrain* terrain = Terrain::active();
    if (terrain != nullptr && (&terrain->world() != &world || terrain->heights().empty()))
        terrain = nullptr;
    if (terrain != nullptr && !gpu.terrain.matches(*terrain)) gpu.uploadTerrain(*terrain);

    FrameLighting frame;
    frame.viewProjection = viewProjection;
    frame.cameraPosition = eyePosition;
    const float fogEnd = std::min(look_.fogEnd, camera->farClip());
    frame.fogRange = Vec2(std::min(look_.fogStart, fogEnd * 0.9f), fogEnd);
    frame.shadows = look_.shadows && gpu.shadowMap.has_value();
    Frustum lightFrustum = viewFrustum;
    if (frame.shadows) {
        const float radius = std::max(look_.shadowRadius, 1.0f);
        const Vec3 forward = eyeRotation * kForward;
        const Vec3 focus = eyePosition + forward * (radius * 0.5f);
        float reach = radius * 2.0f;
        if (terrain != nullptr) reach += gpu.terrain.maxHeight - gpu.terrain.minHeight;
        gpu.shadowMap->fit(focus, radius, glm::normalize(look_.towardSun), reach);
        frame.lightViewProjection = gpu.shadowMap->lightViewProjection();
        frame.shadowTexel = 1.0f / static_cast<float>(gpu.shadowMap->size());
        frame.shadowNormalOffset = gpu.shadowMap->texelMetres() * 1.5f;
        lightFrustum = Frustum::fromMatrix(frame.lightViewProjection);
    }

    // Gather and cull. Each renderer is tested against the view and, when it casts, against
    // the sun's view: something behind the camera may still throw a shadow into the picture.
    // Beyond the end of the fog a shape would be the horizon's colour, so it is left out too.
    gpu.renderers.clear();
    for (const SceneObject* root : world.roots())
        gatherRenderers(*root, gpu.renderers);
    for (auto& list : gpu.visible)
        list.clear();
    for (auto& list : gpu.casters)
        list.clear();
    const float detailScale =
        1.0f / (std::tan(glm::radians(camera->fieldOfView()) * 0.5f) * kFullDetailScreenFraction);
    for (const MeshRenderer* renderer : gpu.renderers) {
        const std::size_t s = shapeIndex(renderer->shape());
        const ShapeBounds& bounds = gpu.bounds[s];
        const Mat4 model = renderer->modelMatrix();
        const Vec3 centre = Vec3(model * Vec4(bounds.centre, 1.0f));
        const float radius = bounds.radius * maxAxisScale(model);
        const float distance = glm::distance(centre, eyePosition);
        const ShapeDetail detail =
            radius * detailScale > distance ? ShapeDetail::Full : ShapeDetail::Low;
        const std::size_t batch = batchIndex(s, detail);
        const Color& c = renderer->color();
        Vec4 color(c.r, c.g, c.b, c.a);
        if (renderer->shape() == MeshShape::Water && !(color.a < 1.0f)) color.a = look_.waterAlpha;
        if (distance - radius < fogEnd && viewFrustum.intersectsSphere(centre, radius)) {
            gpu.visible[batch].push_back({model, color});
            ++stats.instancesDrawn;
        } else {
            ++stats.instancesCulled;
        }
        // A shadow shows only the outline, which the low-detail mesh gives as well.
        if (frame.shadows && renderer->castShadows() &&
            lightFrustum.intersectsSphere(centre, radius))
            gpu.casters[batchIndex(s, ShapeDetail::Low)].push_back({model, color});
    }
    const auto distanceSq = [&](const Instance& i) {
        const Vec3 d = Vec3(i.model[3]) - eyePosition;
        return glm::dot(d, d);
    };
    for (std::size_t b = 0; b < kBatchCount; ++b) {
        auto& list = gpu.visible[b];
        if (batchShape(b) == MeshShape::Water) {
            // See-through surfaces blend correctly only back to front.
            std::sort(list.begin(), list.end(), [&](const Instance& x, const Instance& y) {
                return distanceSq(x) > distanceSq(y);
            });
        } else {
            // Opaque ones nearest first, so the depth test spares the shading of hidden ones.
            std::sort(list.begin(), list.end(), [&](const Instance& x, const Instance& y) {
                return distanceSq(x) < distanceSq(y);
            });
        }
    }
    std::array<std::size_t, kBatchCount> visibleStart{};
    std::array<std::size_t, kBatchCount> casterStart{};
    gpu.uploadInstances(visibleStart, casterStart);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    if (frame.shadows) {
        // Only the faces turned away from the sun go into the map, which keeps lit surfaces
        // from shadowing themselves; the slope-scaled offset covers the rest. The terrain
        // receives shadows but casts none: with the sun this high, a slope turned far enough
        // away to lie in a hill's shadow is already dark from facing away.
        gpu.shadowMap->beginPass();
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        gpu.shapeDepthProgram.use();
        setMat4(gpu.shapeDepthViewProjection, frame.lightViewProjection);
        for (std::size_t b = 0; b < kBatchCount; ++b) {
            if (gpu.casters[b].empty()) continue;
            glUniform1i(gpu.shapeDepthCapsule, batchShape(b) == MeshShape::Capsule ? 1 : 0);
            gpu.drawBatch(b, casterStart[b], gpu.casters[b].size(), stats);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glCullFace(GL_BACK);
    }

    restore();
    glClearColor(look_.horizon.r, look_.horizon.g, look_.horizon.b, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    if (frame.shadows) {
        glActiveTexture(GL_TEXTURE0 + kShadowTextureUnit);
        glBindTexture(GL_TEXTURE_2D, gpu.shadowMap->depthTexture());
        glActiveTexture(GL_TEXTURE0);
    }
    const auto setLighting = [&](const LitUniforms& u) {
        setMat4(u.viewProjection, frame.viewProjection);
        setVec3(u.towardSun, glm::normalize(look_.towardSun));
        setVec3(u.sunColor, look_.sunColor);
        setVec3(u.skyAmbient, look_.skyAmbient);
        setVec3(u.groundAmbient, look_.groundAmbient);
        setVec3(u.cameraPosition, frame.cameraPosition);
        setVec3(u.fogColor, look_.horizon);
        glUniform2f(u.fogRange, frame.fogRange.x, frame.fogRange.y);
        glUniform1i(u.shadows, frame.shadows ? 1 : 0);
        glUniform1i(u.shadowMap, static_cast<GLint>(kShadowTextureUnit));
        setMat4(u.lightViewProjection, frame.lightViewProjection);
        glUniform1f(u.shadowTexel, frame.shadowTexel);
        glUniform1f(u.shadowNormalOffset, frame.shadowNormalOffset);
    };

    // Opaque shapes first: trees and animals near the camera hide much of the ground.
    gpu.shapeProgram.use();
    setLighting(gpu.shapeLit);
    glUniform1i(gpu.shapeWater, 0);
    glUniform1f(gpu.shapeTime, static_cast<float>(world.time().realTime));
    for (std::size_t b = 0; b < kBatchCount; ++b) {
        if (batchShape(b) == MeshShape::Water || gpu.visible[b].empty()) continue;
        glUniform1i(gpu.shapeCapsule, batchShape(b) == MeshShape::Capsule ? 1 : 0);
        gpu.drawBatch(b, visibleStart[b], gpu.visible[b].size(), stats);
    }

    if (terrain != nullptr) {
        gpu.terrainProgram.use();
        setLighting(gpu.terrainLit);
        glUniform2f(gpu.terrainHeightRange, gpu.terrain.minHeight, gpu.terrain.maxHeight);
        gpu.drawTerrain(viewFrustum, eyePosition, stats);
    }

    // The sky where nothing else was drawn: at the far plane, never writing depth.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    gpu.skyProgram.use();
    setMat4(gpu.skyInverseViewProjection, glm::inverse(viewProjection));
    setVec3(gpu.skyZenith, look_.zenith);
    setVec3(gpu.skyHorizon, look_.horizon);
    setVec3(gpu.skyTowardSun, glm::normalize(look_.towardSun));
    setVec3(gpu.skySunColor, look_.sunColor);
    glBindVertexArray(gpu.emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glDepthFunc(GL_LESS);

    const std::size_t waterFull = batchIndex(shapeIndex(MeshShape::Water), ShapeDetail::Full);
    const std::size_t waterLow = batchIndex(shapeIndex(MeshShape::Water), ShapeDetail::Low);
    if (!gpu.visible[waterFull].empty() || !gpu.visible[waterLow].empty()) {
        // Water over what is already drawn: blended, leaving the depth buffer as it is, seen
        // from either side.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gpu.shapeProgram.use();
        glUniform1i(gpu.shapeCapsule, 0);
        glUniform1i(gpu.shapeWater, 1);
        for (std::size_t b : {waterLow, waterFull}) {
            if (!gpu.visible[b].empty())
                gpu.drawBatch(b, visibleStart[b], gpu.visible[b].size(), stats);
        }
    }

    // Leave the state the UI expects.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glActiveTexture(GL_TEXTURE0 + kShadowTextureUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
}

}  // namespace tp
