// UiRenderer: draws the UI model (engine/ui) of a world over the current framebuffer with
// OpenGL 3.3 core: every enabled Canvas in sort order, its widgets laid out by their
// RectTransforms scaled to the framebuffer, text in a TrueType font.
#pragma once

#include <filesystem>
#include <memory>

namespace tp {

class World;

class UiRenderer {
  public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Needs a current OpenGL 3.3 core context. Returns false (with one logged reason) when the
    // shaders or the font cannot be made; draw() then does nothing.
    bool init(const std::filesystem::path& fontFile);
    // Draws the world's UI over whatever the framebuffer holds, width x height pixels.
    void draw(const World& world, int width, int height);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tp
