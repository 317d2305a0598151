/*
 * Chooses the sprite once, in start, so a later change of the saved wolf does not reach this
 * image.
 */
#include "game/creatures/change_renderer.h"

#include <cstddef>

#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/ui/image.h"
#include "game/saved_state/game_prefs.h"

void changeRenderer::describe(tp::TypeBuilder<changeRenderer>& t) {
    t.field("images", &changeRenderer::images);
}

void changeRenderer::start() {
    renderImage = getComponent<tp::Image>();
    tp::Image* image = renderImage.get();
    if (image == nullptr) return;
    const std::int32_t wolf = GamePrefs::getPlayer();
    // With 3 images, 0 to 2 pass and 3 returns; an empty list rejects every index.
    if (wolf < 0 || static_cast<std::size_t>(wolf) >= images.size()) return;
    image->setSprite(images[static_cast<std::size_t>(wolf)]);
}
