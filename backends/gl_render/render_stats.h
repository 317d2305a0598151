// RenderStats: what the last frame drew, for tests, the frame-time overlay and benchmarks.
#pragma once

namespace tp {

struct RenderStats {
    // Every draw call of the frame: sky, terrain patches, shadow-map and main-view batches.
    int drawCalls = 0;
    // Mesh renderers drawn in the main view (each shape instance counts once).
    int instancesDrawn = 0;
    // Mesh renderers left out of the main view because their bounding sphere lies outside the
    // camera's view volume.
    int instancesCulled = 0;
};

}  // namespace tp
