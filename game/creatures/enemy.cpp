#include "game/creatures/enemy.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/physics/collider.h"
#include "engine/physics/physics_queries.h"
#include "engine/physics/terrain.h"
#include "engine/random.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/world.h"

namespace {

// A horizontal distance below this is "standing on the target": there is no direction to
// normalise, so the animal keeps its heading and stops pushing.
constexpr float kOnTarget = 1e-4f;
// Degrees: a body this close to facing its target is not turned (the turn would move it less).
constexpr float kFacingTolerance = 1e-3f;
// Rays that start inside the animal's own body may meet it first; this many parts of the
// animal are looked past before the ray gives up.
constexpr int kSelfSkips = 4;
// How far above the foot the under-foot probe starts, and how far below the foot it reaches
// beyond the mover's step: the ground a collision comes from is within that.
constexpr float kProbeLift = 0.05f;
constexpr float kUnderFootReach = 0.1f;

bool isPartOf(const tp::SceneObject& object, const tp::SceneObject& animal) {
    for (const tp::SceneObject* o = &object; o != nullptr; o = o->parent())
        if (o == &animal) return true;
    return false;
}

// The first collider a ray meets that does not belong to the animal; a ray cast from inside the
// animal's own capsule must not find the animal standing on itself.
std::optional<tp::RayHit> castPast(const tp::SceneObject& animal, tp::Vec3 origin,
                                   const tp::Vec3& direction, float length) {
    for (int i = 0; i < kSelfSkips && length > 0; ++i) {
        std::optional<tp::RayHit> hit = tp::raycast(origin, direction, length);
        if (!hit) return std::nullopt;
        const tp::SceneObject* object = tp::hitObject(*hit);
        if (object == nullptr || !isPartOf(*object, animal)) return hit;
        const float skip = hit->distance + 1e-3f;
        origin += direction * skip;
        length -= skip;
    }
    return std::nullopt;
}

float wrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

void Enemy::describe(tp::TypeBuilder<Enemy>& t) {
    t.field("GravityMult", &Enemy::GravityMult)
        .field("Slip", &Enemy::Slip)
        .field("AnimationObject", &Enemy::AnimationObject)
        .field("Speed", &Enemy::Speed)
        .field("walkSpeed", &Enemy::walkSpeed)
        .field("RunSpeed", &Enemy::RunSpeed)
        .field("AiDelayMax", &Enemy::AiDelayMax)
        .field("AiDelayMin", &Enemy::AiDelayMin)
        .field("targetPosition", &Enemy::targetPosition)
        .field("Idle", &Enemy::Idle)
        .field("Walk", &Enemy::Walk)
        .field("Run", &Enemy::Run)
        .field("minPositionX", &Enemy::minPositionX)
        .field("maxPostionX", &Enemy::maxPostionX)
        .field("minPositionZ", &Enemy::minPositionZ)
        .field("maxPositionZ", &Enemy::maxPositionZ)
        .field("state", &Enemy::state)
        .field("fallvelocity", &Enemy::fallvelocity)
        .field("moveDirection", &Enemy::moveDirection)
        .field("timethink", &Enemy::timethink)
        .field("DistanceToGround", &Enemy::DistanceToGround);
}

void Enemy::start() {
    if (!AnimationObject) AnimationObject = getComponent<tp::Animation>();
    characterController = getComponent<tp::CharacterMover>();
    if (tp::Animation* clips = AnimationObject.get()) clips->playQueued(Idle);
    startPosition = object().position();
    sound = getComponent<tp::AudioSource>();
    startRoutine(PlaySound());
}

void Enemy::update() {
    const float dt = world().time().deltaTime;
    if (timethink <= 0)
        think();
    else
        timethink -= dt;

    isGrounded = GroundChecking();

    tp::SceneObject& self = object();
    const tp::Vec3 position = self.position();
    targetPosition.y = position.y;
    const tp::Vec3 toTarget = targetPosition - position;
    turn(toTarget, dt);

    const float distance = glm::length(toTarget);
    const tp::Vec3 wanted = distance > kOnTarget ? toTarget / distance : tp::Vec3(0.0f);
    tp::Animation* clips = AnimationObject.get();
    // Cross-fading to the clip that already plays only continues it, so that call is skipped:
    // a herd of thousands asks every frame.
    const auto fadeTo = [clips](const std::string& clip) {
        if (clips != nullptr && clips->current() != clip) clips->crossFade(clip, kCrossFadeSeconds);
    };
    switch (state) {
        case 0:
            fadeTo(Walk);
            steer(wanted, dt);
            Speed = walkSpeed;
            break;
        case 1:
            fadeTo(Idle);
            moveDirection = tp::Vec3(0.0f);
            break;
        case 2:
            fadeTo(Run);
            steer(wanted, dt);
            Speed = RunSpeed;
            break;
        default:
            break;
    }

    moveDirection.y = fallvelocity;
    if (tp::CharacterMover* mover = characterController.get())
        mover->move(moveDirection * Speed * dt);
    if (!isGrounded) fallvelocity += GravityMult * -kGravity * dt;
}

void Enemy::think() {
    const float x = tp::rng().range(startPosition.x + minPositionX, startPosition.x + maxPostionX);
    const float z = tp::rng().range(startPosition.z + minPositionZ, startPosition.z + maxPositionZ);
    targetPosition = tp::Vec3(x, 0.0f, z);
    timethink = tp::rng().range(AiDelayMin, AiDelayMax);
    state = tp::rng().rangeInclusive(0, 2);
}

void Enemy::retarget() {
    // Relative to the start, as a think is: the levels scatter hundreds of trees and rocks, and
    // a target taken from the box offsets alone, in world coordinates, pulled every animal that
    // bumped into one toward the middle of the map, tens of metres out of its box.
    const float x = startPosition.x + tp::rng().range(minPositionX, maxPostionX) +
                    static_cast<float>(tp::rng().rangeInclusive(2, 4));
    const float z = startPosition.z + tp::rng().range(minPositionZ, maxPositionZ) +
                    static_cast<float>(tp::rng().rangeInclusive(2, 4));
    targetPosition = tp::Vec3(x, 0.0f, z);
    timethink = tp::rng().range(AiDelayMin, AiDelayMax);
    state = tp::rng().rangeInclusive(0, 2);
}

void Enemy::turn(const tp::Vec3& toTarget, float dt) {
    if (glm::length(toTarget) <= kOnTarget) return;
    tp::SceneObject& self = object();
    const float wantedYaw = wrapDegrees(glm::degrees(std::atan2(toTarget.x, toTarget.z)));
    // Facing the target already (as an animal is for most of its walk): the turn would change
    // nothing measurable, and reading and writing the angles is most of what it costs.
    const tp::Vec3 facing = self.forward();
    const float facingYaw = wrapDegrees(glm::degrees(std::atan2(facing.x, facing.z)));
    if (std::abs(wantedYaw - facingYaw) < kFacingTolerance) return;
    tp::Vec3 angles = self.eulerAngles();
    // The plain numbers are interpolated, as the angles read back lie in [0, 360): a turn across
    // north takes the long way round.
    angles.y += (wantedYaw - angles.y) * std::min(1.0f, dt);
    self.setEulerAngles(angles);
}

void Enemy::steer(const tp::Vec3& wanted, float dt) {
    moveDirection += (wanted - moveDirection) * std::min(1.0f, dt * Slip);
}

bool Enemy::GroundChecking() {
    tp::CharacterMover* mover = characterController.get();
    // A grounded mover answers at once; the collider is looked up only when it does not.
    if (mover != nullptr && mover->isGrounded()) return true;
    const tp::Collider* collider = getComponent<tp::Collider>();
    if (mover == nullptr && collider == nullptr) return false;
    // The centre of the body's bounds: the mover's capsule when there is one, as that is the
    // animal's solid body, else the collider's shape. The ray starts inside the animal, which
    // it must not mistake for ground.
    const tp::Vec3 centre =
        mover != nullptr ? mover->footPosition() + tp::Vec3(0.0f, mover->height() * 0.5f, 0.0f)
                         : object().transformPoint(collider->center());
    return castPast(object(), centre, tp::Vec3(0.0f, -1.0f, 0.0f), DistanceToGround + 0.1f)
        .has_value();
}

bool Enemy::isUnderFoot(const tp::SceneObject& other) const {
    if (other.getComponent<tp::Terrain>() != nullptr) return true;
    const tp::CharacterMover* mover = characterController.get();
    const tp::Vec3 foot = mover != nullptr ? mover->footPosition() : object().position();
    const float step = mover != nullptr ? mover->stepOffset() : 0.0f;
    const std::optional<tp::RayHit> hit =
        castPast(object(), foot + tp::Vec3(0.0f, kProbeLift, 0.0f), tp::Vec3(0.0f, -1.0f, 0.0f),
                 kProbeLift + step + kUnderFootReach);
    return hit && tp::hitObject(*hit) == &other;
}

void Enemy::onCollision(const tp::Contact& contact) {
    // The mover touches the ground it walks on again and again on uneven terrain; only walls,
    // obstacles and other bodies make the animal change its mind.
    if (contact.other == nullptr || isUnderFoot(*contact.other)) return;
    retarget();
}

tp::Routine Enemy::PlaySound() {
    for (;;) {
        co_await tp::waitScaled(tp::rng().rangeInclusive(1, 49));
        if (tp::AudioSource* source = sound.get()) source->play();
    }
}
