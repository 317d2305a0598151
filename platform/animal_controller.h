// An animal character as the game steers it: movement input, sprint, attack, facing, and its
// stats. The player's wolf is one; the level scripts reach it through this interface.
//
// Movement input is x right and y forward, each -1..1, relative to the view the animal is
// steered from (its camera, or the world's axes). Stats are named ("Health"); every stat has
// a current value within 0..max. Disabling the stats freezes them (damage is ignored);
// disabling the modes stops movement and attacks. Main thread only.
#pragma once

#include <string_view>

#include "engine/math.h"

namespace tp {

class AnimalController {
  public:
    virtual ~AnimalController() = default;

    // --- movement and attack ---------------------------------------------------------------
    // Input of this frame and the next ones until changed; a longer vector is cut to length 1.
    virtual void setMoveInput(Vec2 input) = 0;
    virtual void setSprint(bool sprint) = 0;
    // Starts a strike; returns false when the animal cannot strike now (cooling down, modes
    // disabled, dead).
    virtual bool attack() = 0;
    // The unit direction the animal faces, in world axes.
    virtual Vec3 forward() const = 0;

    // --- stats -------------------------------------------------------------------------------
    // The current and the greatest value of a named stat; 0 for a stat the animal lacks.
    virtual float statValue(std::string_view stat) const = 0;
    virtual float statMax(std::string_view stat) const = 0;
    // An inactive stat keeps its value whatever happens (an invulnerable animal).
    virtual void setStatActive(std::string_view stat, bool active) = 0;
    // Puts the stat back to its greatest value (a revived animal).
    virtual void resetStat(std::string_view stat) = 0;
    virtual void setStatsEnabled(bool enabled) = 0;
    // Movement and attack together.
    virtual void setModesEnabled(bool enabled) = 0;
    // Takes health away (amount >= 0, in health points).
    virtual void applyDamage(float amount) = 0;
};

}  // namespace tp
