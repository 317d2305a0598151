// Canvas: the root of a group of UI elements drawn together over the 3D view (the on-screen
// controls, the minimap, a panel). The game shows and hides a whole group by enabling and
// disabling its Canvas component (Component::setEnabled); the objects below stay as they are.
//
// Scene fields (registered type "Canvas"):
//   sortOrder  whole number, default 0: canvases are drawn in increasing order, so a higher
//              one is drawn over a lower one; equal orders keep hierarchy order
// The component's own "enabled" flag in scene data says whether it starts shown.
//
// A Canvas nested under another one belongs to its group and is shown only while every canvas
// above it is too. Main thread only.
#pragma once

#include <vector>

#include "engine/component.h"

namespace tp {

template <class T>
class TypeBuilder;
class SceneObject;
class World;

class Canvas : public Component {
  public:
    static void describe(TypeBuilder<Canvas>& t);

    int sortOrder() const { return sortOrder_; }
    void setSortOrder(int order) { sortOrder_ = order; }

    // Every active and enabled canvas of the world whose element is visible (see isVisible),
    // in drawing order: increasing sortOrder, then hierarchy order (depth first, roots in
    // creation order). Cost: one walk over every object of the world.
    static std::vector<Canvas*> drawOrder(const World& world);
    // The nearest canvas on the object or one of its ancestors; nullptr when it is on none.
    static Canvas* of(const SceneObject& element);
    // True when the element would be drawn: it is active in the hierarchy, it is under at least
    // one canvas, and every canvas on it and its ancestors is enabled.
    static bool isVisible(const SceneObject& element);

  private:
    int sortOrder_ = 0;
};

}  // namespace tp
