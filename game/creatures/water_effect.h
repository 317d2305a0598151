// Shows a splash effect while its body is in water: the splash is on from the first frame of
// contact with a trigger tagged "Water" until the body has left every water volume it was in.
// Overlapping volumes (a river flowing into a lake) are counted, so leaving one while still in
// another keeps the splash on. A switched-off component hears no contacts and would miss the
// exits, so switching it off (or its body) hides the splash and forgets the water. A body
// switched on again inside water begins its contacts anew and splashes at once; the component
// alone switched on again inside water splashes from its next water contact.
//
// Scene fields (registered type "waterEffect"):
//   waterSplash  object path, the splash effect object; none shows nothing
// Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

class waterEffect : public tp::Component {
  public:
    tp::ObjectRef waterSplash;

    static void describe(tp::TypeBuilder<waterEffect>& t);

    // Water volumes the body is in now.
    int waterContacts() const { return waterContacts_; }

  protected:
    void onTriggerEnter(const tp::Contact& contact) override;
    void onTriggerExit(const tp::Contact& contact) override;
    void onDisable() override;

  private:
    int waterContacts_ = 0;
};
