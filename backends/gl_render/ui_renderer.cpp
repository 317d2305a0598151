#include "backends/gl_render/ui_renderer.h"

namespace tp {

struct UiRenderer::State {};

UiRenderer::UiRenderer() = default;
UiRenderer::~UiRenderer() = default;

bool UiRenderer::init(const std::filesystem::path&) {
    return false;
}

void UiRenderer::draw(const World&, int, int) {}

void UiRenderer::drawRect(float, float, float, float, const Color&, int, int) {}

void UiRenderer::drawText(float, float, float, std::string_view, const Color&, int, int) {}

}  // namespace tp
