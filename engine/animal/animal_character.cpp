#include "engine/animal/animal_character.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/input/current_joystick.h"
#include "engine/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/terrain.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/world.h"

namespace tp {

namespace {

constexpr std::string_view kHealth = "Health";
constexpr const char* kDefaultAttackVolumeName = "L Hand";
// Beyond this push of the stick the animal sprints without the sprint button.
constexpr float kSprintPush = 0.95f;
// Directions shorter than this are no direction at all.
constexpr float kMinDirection = 1e-4f;
// A fall never gets faster than this, so an animal that left the ground for good does not
// build up a motion the physics world has to clamp.
constexpr float kMaxFallSpeed = 50.0f;
// What the animal tells the Animator on its object each frame.
constexpr std::string_view kSpeedParameter = "speed";
constexpr std::string_view kDeadParameter = "dead";
constexpr std::string_view kAttackTrigger = "Attack";

SceneObject* findDescendant(const SceneObject& root, std::string_view name) {
    for (SceneObject* child : root.children()) {
        if (child->name() == name) return child;
        if (SceneObject* found = findDescendant(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

void AnimalCharacter::describe(TypeBuilder<AnimalCharacter>& t) {
    t.field("walkSpeed", &AnimalCharacter::walkSpeed_)
        .field("sprintSpeed", &AnimalCharacter::sprintSpeed_)
        .field("turnSpeed", &AnimalCharacter::turnSpeed_)
        .field("gravity", &AnimalCharacter::gravity_)
        .field("maxHealth", &AnimalCharacter::maxHealth_)
        .field("attackVolume", &AnimalCharacter::attackVolume_)
        .field("attackDuration", &AnimalCharacter::attackDuration_)
        .field("attackCooldown", &AnimalCharacter::attackCooldown_)
        .field("camera", &AnimalCharacter::camera_)
        .field("playerControlled", &AnimalCharacter::playerControlled_)
        .field("onDeath", &AnimalCharacter::onDeath_)
        .method("Attack", &AnimalCharacter::attackFromBinding)
        .method("TriggerEnable", &AnimalCharacter::biteEvent)
        .method("TriggerDisabled", &AnimalCharacter::biteEvent)
        .method("enableCollider", &AnimalCharacter::biteEvent)
        .method("disableCollider", &AnimalCharacter::biteEvent);
}

void AnimalCharacter::awake() {
    const std::string who = "AnimalCharacter " + object().path() + ": ";
    auto notNegative = [&who](float& value, const char* name) {
        if (value >= 0) return;
        logWarning(who + name + " " + std::to_string(value) + " is negative; using 0");
        value = 0;
    };
    notNegative(walkSpeed_, "walkSpeed");
    notNegative(sprintSpeed_, "sprintSpeed");
    notNegative(turnSpeed_, "turnSpeed");
    notNegative(gravity_, "gravity");
    notNegative(attackDuration_, "attackDuration");
    notNegative(attackCooldown_, "attackCooldown");
    if (!(maxHealth_ >= 1)) {
        logWarning(who + "maxHealth " + std::to_string(maxHealth_) + " is below 1; using 1");
        maxHealth_ = 1;
    }
    health_ = maxHealth_;
    if (!attackVolume_)
        attackVolume_ = ObjectRef(findDescendant(object(), kDefaultAttackVolumeName));
    // The paw's trigger must make no contacts between strikes.
    if (SceneObject* volume = attackVolume_.get()) volume->setActive(false);
}

void AnimalCharacter::update() {
    const float dt = world().time().deltaTime;
    if (dt <= 0) return;
    if (strikeLeft_ > 0) {
        strikeLeft_ -= dt;
        if (strikeLeft_ <= 0) endStrike();
    }
    cooldownLeft_ = std::max(0.0f, cooldownLeft_ - dt);
    if (playerControlled_) readJoystick();

    const bool canMove = modesEnabled_ && !dead_;
    const Vec3 direction = canMove ? worldDirection(moveInput_) : Vec3(0.0f);
    const bool moving = glm::length(direction) > kMinDirection;
    if (moving) turnToward(direction, dt);
    const Vec3 before = object().position();
    moveBy(direction * (sprint_ ? sprintSpeed_ : walkSpeed_), dt);
    noteMoving(moving);
    Vec3 step = object().position() - before;
    step.y = 0;
    groundSpeed_ = glm::length(step) / dt;
    driveAnimator();
}

void AnimalCharacter::driveAnimator() {
    Animator* animator = getComponent<Animator>();
    if (animator == nullptr) return;
    // The gait follows what the animal covers over the ground, not what the stick asks: pushed
    // against a wall it stands.
    animator->setFloat(kSpeedParameter, groundSpeed_);
    animator->setBool(kDeadParameter, dead_);
}

void AnimalCharacter::noteMoving(bool moving) {
    if (!playerControlled_ || moving == moving_) return;
    moving_ = moving;
    const Vec3 at = object().position();
    auto cm = [](float v) { return std::round(double{v} * 100.0) / 100.0; };
    trace().emit("player_moving", {{"moving", moving}, {"x", cm(at.x)}, {"z", cm(at.z)}});
}

void AnimalCharacter::onDisable() {
    endStrike();
    // A switched-off controller moves the wolf no more (a sinking wolf, for one).
    noteMoving(false);
    groundSpeed_ = 0;
    driveAnimator();
}

void AnimalCharacter::readJoystick() {
    const Joystick* stick = joystick();
    const Vec2 direction = stick->direction();
    setMoveInput(direction);
    sprint_ = stick->wasPressed("Sprint") || glm::length(direction) > kSprintPush;
    if (stick->wasPressed("Attack")) attack();
}

void AnimalCharacter::setMoveInput(Vec2 input) {
    if (!std::isfinite(input.x) || !std::isfinite(input.y)) input = Vec2(0.0f);
    const float length = glm::length(input);
    moveInput_ = length > 1.0f ? input / length : input;
}

Vec3 AnimalCharacter::worldDirection(Vec2 input) const {
    Vec3 ahead = kForward;
    Vec3 right = kRight;
    if (const SceneObject* camera = camera_.get()) {
        Vec3 flat = camera->forward();
        flat.y = 0;
        // A camera looking straight down has the top of its picture as its way ahead.
        if (glm::length(flat) < kMinDirection) {
            flat = camera->up();
            flat.y = 0;
        }
        if (glm::length(flat) >= kMinDirection) {
            ahead = glm::normalize(flat);
            // The engine's right of an upright view facing `ahead` (kRight for kForward).
            right = Vec3(ahead.z, 0.0f, -ahead.x);
        }
    }
    return right * input.x + ahead * input.y;
}

void AnimalCharacter::turnToward(const Vec3& direction, float dt) {
    const Vec3 facing = object().forward();
    const float current = glm::degrees(std::atan2(facing.x, facing.z));
    const float target = glm::degrees(std::atan2(direction.x, direction.z));
    const float delta = std::remainder(target - current, 360.0f);
    const float maxStep = turnSpeed_ * dt;
    const float yaw = std::abs(delta) <= maxStep ? target : current + std::copysign(maxStep, delta);
    object().setRotation(glm::angleAxis(glm::radians(yaw), kUp));
}

void AnimalCharacter::moveBy(const Vec3& horizontalVelocity, float dt) {
    CharacterMover* mover = getComponent<CharacterMover>();
    if (mover != nullptr && mover->isActiveAndEnabled()) {
        // Standing animals fall by one frame's worth too, which keeps the mover pressing onto
        // the ground so it follows it down slopes.
        if (grounded_) fallSpeed_ = 0;
        fallSpeed_ = std::min(fallSpeed_ + gravity_ * dt, kMaxFallSpeed);
        Vec3 motion = horizontalVelocity * dt;
        motion.y -= fallSpeed_ * dt;
        grounded_ = mover->move(motion);
        if (grounded_) fallSpeed_ = 0;
        return;
    }
    Vec3 position = object().position() + horizontalVelocity * dt;
    const Terrain* terrain = Terrain::active();
    if (terrain != nullptr) position.y = terrain->sampleHeight(position);
    object().setPosition(position);
    grounded_ = terrain != nullptr;
}

Vec3 AnimalCharacter::forward() const {
    return object().forward();
}

bool AnimalCharacter::attack() {
    if (!isActiveAndEnabled() || !modesEnabled_ || dead_ || cooldownLeft_ > 0) return false;
    cooldownLeft_ = attackCooldown_;
    strikeLeft_ = attackDuration_;
    SceneObject* volume = attackVolume_.get();
    if (volume != nullptr) volume->setActive(true);
    trace().emit("player_attack", {{"path", volume != nullptr ? volume->path() : std::string()}});
    if (Animator* animator = getComponent<Animator>()) animator->setTrigger(kAttackTrigger);
    // A strike of no duration is over as soon as it began.
    if (strikeLeft_ <= 0) endStrike();
    return true;
}

void AnimalCharacter::endStrike() {
    strikeLeft_ = 0;
    // A strike the animator could not show while it lasted is not shown later.
    if (Animator* animator = getComponent<Animator>()) animator->resetTrigger(kAttackTrigger);
    if (SceneObject* volume = attackVolume_.get()) volume->setActive(false);
}

bool AnimalCharacter::isHealth(std::string_view stat) const {
    if (stat == kHealth) return true;
    warnUnknownStat(stat);
    return false;
}

void AnimalCharacter::warnUnknownStat(std::string_view stat) const {
    if (warnedStats_.contains(stat)) return;
    warnedStats_.emplace(stat);
    logWarning("AnimalCharacter " + object().path() + ": no stat \"" + std::string(stat) +
               "\"; only Health is known");
}

float AnimalCharacter::statValue(std::string_view stat) const {
    return isHealth(stat) ? health_ : 0.0f;
}

float AnimalCharacter::statMax(std::string_view stat) const {
    return isHealth(stat) ? maxHealth_ : 0.0f;
}

void AnimalCharacter::setStatActive(std::string_view stat, bool active) {
    if (isHealth(stat)) healthActive_ = active;
}

void AnimalCharacter::resetStat(std::string_view stat) {
    if (!isHealth(stat)) return;
    health_ = maxHealth_;
    dead_ = false;
}

void AnimalCharacter::applyDamage(float amount) {
    if (!(amount >= 0) || !std::isfinite(amount)) {
        if (!warnedDamage_) {
            warnedDamage_ = true;
            logWarning("AnimalCharacter " + object().path() + ": damage " + std::to_string(amount) +
                       " is not a finite amount of 0 or more; ignored");
        }
        return;
    }
    if (amount == 0 || !statsEnabled_ || !healthActive_ || dead_) return;
    health_ = std::max(0.0f, health_ - amount);
    if (health_ <= 0) die();
}

void AnimalCharacter::die() {
    dead_ = true;
    modesEnabled_ = false;
    endStrike();
    groundSpeed_ = 0;
    driveAnimator();
    trace().emit("player_died");
    // A handler may rebind the list (a level that swaps its failure handling), so the calls
    // run over a copy.
    const std::vector<MethodCall> calls = onDeath_;
    for (const MethodCall& call : calls)
        call.invoke();
}

}  // namespace tp
