// MinimapState: the minimap without a screen, all of its state and none of its drawing. The
// renderer reads the target and the items' icons from it; headless runs and tests use it as is.
//
// The current item is the first object in creation order that carries an active and enabled
// MinimapItem whose icon is still shown. removeCurrentItemIcon() hides that icon and emits
// "minimap_icon_removed" with "path" (the item object's path) in the trace.
// Main thread only.
#pragma once

#include "engine/object_ref.h"
#include "platform/minimap.h"

namespace tp {

class MinimapItem;

class MinimapState final : public Minimap {
  public:
    void setTarget(SceneObject* target) override { target_ = ObjectRef(target); }
    // nullptr once the target is destroyed.
    SceneObject* target() const override { return target_.get(); }
    void removeCurrentItemIcon() override;

    // The current item (see above), or nullptr. Cost: a look over every item alive.
    MinimapItem* currentItem() const;

  private:
    ObjectRef target_;
};

}  // namespace tp
