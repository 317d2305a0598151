// One super-attack button of the gameplay controls. A press while the button is ready drops a
// copy of the strike effect on the ground 4.5 metres in front of the wolf; the copy's box
// collider, on its root object tagged "SuperAttack", is the strike volume that the animals'
// health objects react to. The volume is switched off 1.5 scaled seconds after the strike and
// the copy is destroyed 10 scaled seconds after it. The button then refills over timeDelay
// seconds of frame delta time (its image's fill amount rises from 0 to 1) and cannot strike
// until it is full; while it refills, the OnScreenButton on the same object is disabled so it
// does not react to taps.
//
// Scene fields (registered type "superAttack"):
//   attackKey     text, the name of the joystick button that strikes ("" polls nothing)
//   attackEffect  object path, the strike effect template (usually inactive in the scene)
//   timeDelay     seconds of refill, default 9; 0.25 is added when the button starts, so the
//                 default refill takes 9.25 seconds
// Bound method: "onClick" (the button's press).
//
// The wolf is GamePlayReferences::Instance->Player; its facing comes from its AnimalCharacter
// (its own forward when it has none). In every level but the first, the button's first child
// (a hint) is hidden when the button starts.
//
// Trace: "super_attack_fired" with "key", "x", "z" (where the strike landed) at each strike;
// "super_attack_ready" with "key" when a refilling button is full again.
//
// A strike needs the wolf, the template and an active terrain; without one of them nothing is
// dropped, the button stays ready and the reason is logged once per button. Several buttons
// refill independently; each effect lives its 10 seconds whatever the button does.
// Main thread only.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class BoxCollider;
class Image;
}  // namespace tp

class superAttack : public tp::Component {
  public:
    // Metres in front of the wolf where a strike lands.
    static constexpr float kStrikeDistance = 4.5f;
    // Scaled seconds the strike volume stays on.
    static constexpr float kStrikeVolumeSeconds = 1.5f;
    // Scaled seconds an effect copy lives.
    static constexpr float kEffectSeconds = 10.0f;
    // Added to timeDelay when the button starts.
    static constexpr float kStartUpAddition = 0.25f;

    std::string attackKey;
    tp::ObjectRef attackEffect;
    float timeDelay = 9.0f;
    tp::ComponentRef<tp::Image> attackBtn;  // the image of the same object, set at start
    bool canBeAttacked = true;              // ready to strike
    float timePassed = 0.0f;                // seconds since the last strike

    static void describe(tp::TypeBuilder<superAttack>& t);

    // The press: strikes when the button is ready, otherwise does nothing. A press reported
    // twice in one frame (the binding and the joystick poll) strikes once.
    void onClick();
    // The strike itself (see the top of this file). Returns without striking, and without
    // changing the button, when the wolf, the template or the terrain is missing.
    void Attack();

  protected:
    void start() override;
    void update() override;

  private:
    // Switches the strike volume off after kStrikeVolumeSeconds scaled seconds.
    tp::Routine delay(tp::ComponentRef<tp::BoxCollider> boxCollider);
    void warnOnce(bool& warned, const std::string& why);

    bool warnedNoWolf_ = false;
    bool warnedNoTemplate_ = false;
    bool warnedNoTerrain_ = false;
};
