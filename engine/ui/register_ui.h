// Registers every UI component type with the type registry (engine/reflection.h) under its
// scene-data name: RectTransform, Canvas, Label, Image, RawImage, Button, Slider, Camera.
// The app calls it once at start-up, before the first scene loads; calling it again is harmless.
#pragma once

namespace tp {

void registerUiTypes();

}  // namespace tp
