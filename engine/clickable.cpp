#include "engine/clickable.h"

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/scene_object.h"

namespace tp {

bool clickAll(SceneObject& object) {
    // A click may change the object's components (a panel rewiring itself), so the ones to
    // click are taken first, and held alive while they run.
    std::vector<std::shared_ptr<Component>> targets;
    for (const auto& c : object.components())
        if (dynamic_cast<Clickable*>(c.get()) != nullptr && c->isActiveAndEnabled())
            targets.push_back(c);
    bool handled = false;
    for (const auto& c : targets)
        handled = dynamic_cast<Clickable*>(c.get())->click() || handled;
    return handled;
}

}  // namespace tp
