// What a pointer (mouse or finger) at a screen point hits in the world's UI, found the way the
// UI is drawn (engine/ui): canvases from the topmost down (Canvas::drawOrder reversed), and in a
// canvas the element drawn last first (children over their parents, later siblings over earlier
// ones), each placed where the renderer draws it (elementRect in engine/ui/layout.h: its own
// RectTransform, or its parent's rectangle when it has none). Elements that catch the pointer are
// those with a Clickable, an Image or a RawImage, active and enabled; labels and bare layout
// rectangles let it through. A hit element that is not clickable itself (a button's icon) passes
// the pointer to the nearest clickable ancestor in its canvas; a panel's plain background catches
// it and nothing is clicked, so a button under an open panel cannot be pressed through it.
//
// Screen points are UI screen units with the origin at the bottom-left, y up, as
// RectTransform::rect answers (a window pixel becomes one with screenFromFramebuffer).
// Main thread only. Cost: one walk over the drawn objects per call.
#pragma once

#include <string_view>

#include "engine/clickable.h"  // clickAll, for what a pointer hits
#include "engine/math.h"

namespace tp {

class Button;
class Clickable;
class OnScreenButton;
class SceneObject;
class World;

struct PointerHit {
    // The element that caught the pointer; nullptr when the point is over no UI at all (the
    // 3D view: the pointer's floating joystick may start there).
    SceneObject* element = nullptr;
    // The object whose Clickable components take the click (the element or an ancestor), or
    // nullptr when the element only blocks.
    SceneObject* clickable = nullptr;
    // The on-screen action button on that object, if it has one.
    OnScreenButton* actionButton = nullptr;
};

PointerHit pointerTarget(const World& world, Vec2 screenPoint);

// The first visible (Canvas::isVisible), active, interactable Button on an object of that
// name, in drawing order; nullptr when none. Used for keys that stand for one screen button
// (the pause key presses the level's Pause button).
Button* findVisibleButton(const World& world, std::string_view objectName);

}  // namespace tp
