// Shows and hides one menu panel from buttons of the scene; the panel starts hidden.
//
// ShowMenu activates panelMenu, HideMenu deactivates it; both do nothing once the panel is
// gone. A panel that carries a loading screen (LoadScreen on it or below it) starts a scene
// load when shown, and the load counts scaled seconds: ShowMenu then first sets the time scale
// back to 1, so a load opened from a frozen screen never stands still. Any other panel is
// shown at the time scale it finds (a pause menu stays frozen). Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

class UIManager : public tp::Component {
  public:
    // The panel it shows and hides; a scene setting.
    tp::ObjectRef panelMenu;

    static void describe(tp::TypeBuilder<UIManager>& t);

    void ShowMenu();
    void HideMenu();

  protected:
    void awake() override;
};
