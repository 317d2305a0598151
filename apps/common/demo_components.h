// The headless demo scene's components: a panel that blinks on a timed routine, a button,
// and a settings holder that writes the saved settings and reports analytics, so a demo run
// exercises routines, panels, the store and the analytics queue end to end.
#pragma once

#include <vector>

#include "engine/clickable.h"
#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {

class DemoBlinker : public Component {
  public:
    ObjectRef panel;
    float interval = 0.5f;
    static void describe(TypeBuilder<DemoBlinker>& t);

  protected:
    void start() override;

  private:
    Routine blink();
};

class DemoButton : public Component, public Clickable {
  public:
    bool interactable = true;
    std::vector<MethodCall> onClick;
    static void describe(TypeBuilder<DemoButton>& t);
    bool click() override;
};

class DemoSettings : public Component {
  public:
    ObjectRef privacyPanel;
    static void describe(TypeBuilder<DemoSettings>& t);
    void acceptPolicy();
    void toggleSound();
    void chooseWolf(int index);
};

void registerDemoComponents();

}  // namespace tp
