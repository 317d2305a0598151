/*
 * Binds each UI component class to the string that names it in scene data; the names are spelled
 * out separately from the C++ classes, so renaming a class here need not change any scene.
 */
#include "engine/ui/register_ui.h"

#include "engine/type_builder.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

namespace tp {

void registerUiTypes() {
    TypeRegistry& registry = types();
    registry.add<RectTransform>("RectTransform");
    registry.add<Canvas>("Canvas");
    registry.add<Label>("Label");
    registry.add<Image>("Image");
    registry.add<RawImage>("RawImage");
    registry.add<Button>("Button");
    registry.add<Slider>("Slider");
    registry.add<Camera>("Camera");
}

}  // namespace tp
