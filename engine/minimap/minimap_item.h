// MinimapItem: marks its object as a place the minimap shows with an icon (a task's target, a
// collectable). The icon starts shown; the minimap hides it when the player is done with the
// item.
//
// Scene fields (registered type "MinimapItem"):
//   icon  text, the icon's name
// Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/component.h"

namespace tp {

template <class T>
class TypeBuilder;

class MinimapItem : public Component {
  public:
    MinimapItem();
    ~MinimapItem() override;

    static void describe(TypeBuilder<MinimapItem>& t);

    // Every MinimapItem alive, in no particular order.
    static const std::vector<MinimapItem*>& all();

    const std::string& icon() const { return icon_; }
    void setIcon(std::string icon) { icon_ = std::move(icon); }
    bool iconShown() const { return iconShown_; }
    void setIconShown(bool shown) { iconShown_ = shown; }

  private:
    std::string icon_;
    bool iconShown_ = true;
    std::size_t registryIndex_ = 0;
};

}  // namespace tp
