// Switches its own object off when an animation event of the scene tells it to (a pointer
// arrow that has finished its show).
//
// Registered type "Pointer", no scene fields. Bound method: "Disable". Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/reflection.h"

class Pointer : public tp::Component {
  public:
    static void describe(tp::TypeBuilder<Pointer>& t);

    // Deactivates the component's own object.
    void Disable();
};
