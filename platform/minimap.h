// The minimap as the game drives it: which object it follows and the icons of the items the
// player is sent to. Items are scene objects that carry a minimap icon; the "current" item is
// the one the level points the player at next, and taking its icon away moves the pointer on.
// Main thread only.
#pragma once

namespace tp {

class SceneObject;

class Minimap {
  public:
    virtual ~Minimap() = default;

    // The object the minimap centres on (usually the player), or nullptr for none. Not owned;
    // an implementation forgets a target that is destroyed.
    virtual void setTarget(SceneObject* target) = 0;
    virtual SceneObject* target() const = 0;
    // Hides the current item's icon, so the next item becomes current. Does nothing when there
    // is no current item.
    virtual void removeCurrentItemIcon() = 0;
};

}  // namespace tp
