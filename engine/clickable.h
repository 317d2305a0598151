// Anything the player can click or tap: buttons implement it, and the input script and the
// window's pointer both reach them through it.
#pragma once

namespace tp {

class SceneObject;

class Clickable {
  public:
    virtual ~Clickable() = default;
    // Returns false when the widget ignored the click (not interactable, inactive).
    virtual bool click() = 0;
};

// Clicks every active and enabled Clickable component of the object, in component order, as a
// pointer or an input script's click does (a control that is an action button and a Button at
// once does both). Returns true when one of them took the click.
bool clickAll(SceneObject& object);

}  // namespace tp
