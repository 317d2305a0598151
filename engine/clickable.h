// Anything the player can click or tap: buttons implement it, and the input script and the
// window's pointer both reach them through it.
#pragma once

namespace tp {

class Clickable {
  public:
    virtual ~Clickable() = default;
    // Returns false when the widget ignored the click (not interactable, inactive).
    virtual bool click() = 0;
};

}  // namespace tp
