// A healing particle effect that appears on the wolf: each time its object is switched on it
// moves, once, to the position of the object tagged "Player" (the first active one) and stays
// there while the wolf walks on. With no such object it stays where it is.
//
// Registered type "playHealParticles", no scene fields. Bound method: "delay", for an
// animation event of the effect: 3 scaled seconds later the effect's own object is switched
// off. Nothing else starts it.
// Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

class playHealParticles : public tp::Component {
  public:
    // Scaled seconds from delay() until the effect switches itself off.
    static constexpr double kOffDelaySeconds = 3.0;

    tp::ObjectRef playerTransform;  // the wolf, found each time the effect is switched on

    static void describe(tp::TypeBuilder<playHealParticles>& t);

    // Starts the routine that switches the effect off kOffDelaySeconds later.
    void delay();

  protected:
    void onEnable() override;

  private:
    tp::Routine switchOffLater();
};
