#include "backends/gl_render/ui_renderer.h"

namespace tp {

struct UiRenderer::State {};

UiRenderer::UiRenderer() = default;
UiRenderer::~UiRenderer() = default;

bool UiRenderer::init(const std::filesystem::path&) {
    return false;
}

void UiRenderer::draw(const World&, int, int) {}

}  // namespace tp
