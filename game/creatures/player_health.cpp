#include "game/creatures/player_health.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/animation/animator.h"
#include "engine/type_builder.h"

void PlayerHealth::describe(tp::TypeBuilder<PlayerHealth>& t) {
    t.field("Damage", &PlayerHealth::Damage)
        .field("Animator", &PlayerHealth::Animator)
        .field("Health", &PlayerHealth::Health);
}

void PlayerHealth::onCollision(const tp::Contact& contact) {
    if (contact.otherTag != "EWeapon") return;
    if (Health <= 0) {
        isDead = true;
        if (tp::Animator* animator = Animator.get()) animator->setTrigger("Death");
        return;
    }
    // Worked out in 64 bits and held within 32: extreme settings (a negative Damage on a full
    // Health) saturate instead of overflowing.
    const std::int64_t left = static_cast<std::int64_t>(Health) - Damage;
    Health = static_cast<int>(std::clamp<std::int64_t>(left, std::numeric_limits<int>::min(),
                                                       std::numeric_limits<int>::max()));
}
