#include "apps/autoplay/autoplay_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "engine/animal/animal_character.h"
#include "engine/navigation/current_navigation.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_focus.h"
#include "engine/world.h"
#include "game/creatures/enemy_health.h"
#include "game/creatures/super_attack.h"
#include "game/front_end/level_selection.h"
#include "game/level_play/finish.h"
#include "game/level_play/game_play_references.h"
#include "game/level_play/level.h"
#include "game/level_play/tutorial.h"
#include "platform/navigation.h"

namespace tp {

namespace {

// A person takes a moment to read a panel before pressing its button.
constexpr double kReadSeconds = 0.6;
// Beyond this the wolf runs flat out; nearer it slows so it does not overshoot its prey.
constexpr float kSprintBeyond = 8.0f;
// The wolf's strike reaches about this far in front of it (its "L Hand" volume sits 0.9 m
// ahead and the animals' hit volumes reach out from their bodies).
constexpr float kStrikeReach = 1.7f;
// Super attacks land 4.5 m ahead; an animal within this of that point is caught.
constexpr float kSuperAttackAhead = 4.5f;
constexpr float kSuperAttackSlack = 1.6f;
// Below this share of its health the wolf ends a fight with a super attack.
constexpr float kHurtShare = 0.6f;
// Seconds of chasing fleeing prey before a super attack helps.
constexpr double kChaseBeforeSuperAttack = 12.0;
// Seconds before a second super attack may follow the first.
constexpr double kSuperAttackGap = 2.0;
// The path is planned again after this long, or once the target moved this far.
constexpr double kReplanSeconds = 0.5;
constexpr float kReplanDistance = 2.0f;
// Less headway than this in kStuckSeconds counts as stuck.
constexpr float kHeadway = 1.0f;
constexpr double kStuckSeconds = 2.0;
constexpr double kSidestepSeconds = 0.8;

const char* const kSuperButtons[] = {"Super1", "Super2"};

// The panel buttons the bot answers, in the order it looks at them: dialogs over everything
// first, then the flow of the game. Revive offers are declined: the bot plays without them.
const char* const kGameplayAnswers[] = {
    "/Canvas/PausePanel/ResumeButton",     "/Canvas/RateUs/LaterButton",
    "/Canvas/WatchAdForCoins/LaterButton", "/Canvas/CoinsNoInternet/OkButton",
    "/Canvas/NoInternet/OkButton",         "/Canvas/WatchAdRevive/DeclineButton",
    "/Canvas/StoryPanel/OkButton",
};

Vec3 flat(Vec3 v) {
    v.y = 0;
    return v;
}

}  // namespace

AutoplayBot::AutoplayBot(World& world, Mode mode) : world_(world), mode_(mode) {
    hook_ = world_.addHook(World::Phase::PreFrame, [this] { frame(); });
    traceListener_ = trace().addListener([this](const TraceEvent& e) {
        if (playing_ == 0) return;
        if (e.ev == "animal_died") {
            ++kills_;
        } else if (e.ev == "level_complete") {
            levelEnded("complete");
        } else if (e.ev == "level_failed") {
            levelEnded("failed");
        }
    });
}

AutoplayBot::~AutoplayBot() {
    trace().removeListener(traceListener_);
    world_.removeHook(hook_);
}

std::string AutoplayBot::summaryLine(const LevelResult& r) {
    char line[160];
    std::snprintf(line, sizeof line, "level %d: %s in %.1f s (limit %.0f s), kills %d, revives %d",
                  r.level, r.result.c_str(), r.seconds, r.timeLimit, r.kills, r.revives);
    return line;
}

void AutoplayBot::finish() {
    if (playing_ != 0 && !resultSeen_ && mode_ != Mode::Loop) levelEnded("unfinished");
    done_ = true;
}

void AutoplayBot::levelEnded(const std::string& result) {
    if (resultSeen_) return;
    resultSeen_ = true;
    LevelResult r;
    r.level = playing_;
    r.result = result;
    r.seconds = levelStart_ >= 0 ? world_.time().scaledTime - levelStart_ : 0;
    if (Level* level = Level::instance) {
        for (float limit : level->taskTimeLimits)
            r.timeLimit += limit;
    }
    r.kills = kills_;
    results_.push_back(r);
    if (onResult_) onResult_(r);
    trace().emit("autoplay_level", {{"level", r.level},
                                    {"result", r.result},
                                    {"seconds", std::round(r.seconds * 10) / 10},
                                    {"kills", r.kills}});
    if (mode_ == Mode::One) {
        done_ = true;
        world_.quit();
    } else {
        nextLevel_ = playing_ + 1;
        if (nextLevel_ > 10 && mode_ == Mode::Loop) {
            nextLevel_ = 1;
        } else if (nextLevel_ > 10) {
            done_ = true;
            world_.quit();
        }
    }
}

bool AutoplayBot::clickIfLive(const std::string& path) {
    SceneObject* o = world_.findByPath(path);
    if (o == nullptr || !o->activeInHierarchy()) return false;
    auto* button = o->getComponent<Button>();
    if (button == nullptr || !button->interactable() || !button->isActiveAndEnabled()) return false;
    // The same button stays in view for a moment before it is pressed.
    const double now = world_.time().realTime;
    if (panelSeen_ != path) {
        panelSeen_ = path;
        panelSince_ = now;
        return true;
    }
    if (now - panelSince_ + 1e-9 < kReadSeconds) return true;
    if (record_ != nullptr) {
        char line[64];
        std::snprintf(line, sizeof line, "%.9f click ", now);
        *record_ << line << path << '\n';
    }
    const bool clicked = button->click();
    trace().emit("autoplay_click", {{"target", path}, {"handled", clicked}});
    panelSeen_.clear();
    waitUntil_ = now + 0.25;
    return true;
}

bool AutoplayBot::handlePanels() {
    if (world_.time().realTime < waitUntil_) return true;
    // Front end: privacy notice, then through the menus to the next level.
    if (mode_ != Mode::One) {
        if (clickIfLive("/Canvas/PrivacyPanel/AcceptButton")) return true;
        if (clickIfLive("/Canvas/ExitPanel/NoButton")) return true;
        if (clickIfLive("/Canvas/MainButtons/PlayButton")) return true;
        if (world_.findByPath("/Canvas/LeftArrow") != nullptr && clickIfLive("/Canvas/PlayButton"))
            return true;
        if (clickIfLive("/Canvas/Levels/Level" + std::to_string(nextLevel_))) {
            return true;
        }
    }
    GamePlayReferences* refs = GamePlayReferences::Instance;
    if (refs == nullptr) {
        playing_ = 0;
        return true;
    }
    if (playing_ == 0 || (resultSeen_ && LevelSelection::SelectedLevel != playing_)) {
        playing_ = LevelSelection::SelectedLevel;
        levelStart_ = -1;
        kills_ = 0;
        resultSeen_ = false;
        corners_.clear();
    }
    if (resultSeen_) {
        // Back to the menu for the next level (or the last panel, when all are done).
        if (mode_ != Mode::One) {
            if (clickIfLive("/Canvas/LevelComplete/MenuButton")) return true;
            if (clickIfLive("/Canvas/LastLevelComplete/MenuButton")) return true;
            if (clickIfLive("/Canvas/LevelFailed/MenuButton")) return true;
        }
        return true;
    }
    for (const char* path : kGameplayAnswers) {
        if (std::string_view(path) == "/Canvas/StoryPanel/OkButton" && levelStart_ < 0) {
            SceneObject* story = refs->storyPanel.get();
            if (story != nullptr && story->activeInHierarchy())
                levelStart_ = world_.time().scaledTime;
        }
        if (clickIfLive(path)) return true;
    }
    // The tutorial's highlighted button, once; pressed again it would only pause again.
    if (tutorial* lesson = tutorial::instance)
        if (SceneObject* taught = lesson->waitingFor(); taught != nullptr)
            if (clickIfLive(taught->path())) return true;
    return false;
}

std::optional<Vec3> AutoplayBot::currentTarget(bool& hunting, SceneObject*& prey) const {
    hunting = false;
    prey = nullptr;
    Level* level = Level::instance;
    if (level == nullptr || level->taskCount < 0 ||
        level->taskCount >= static_cast<int>(level->tasks.size()))
        return std::nullopt;
    SceneObject* task = level->tasks[static_cast<std::size_t>(level->taskCount)].get();
    if (task == nullptr || !task->activeInHierarchy()) return std::nullopt;
    // The animal the task names comes first (while it lives); otherwise the task's goal.
    if (SceneObject* target = level->currentTarget(); target != nullptr) {
        auto* health = target->getComponent<EnemyHealth>();
        SceneObject* body = target;
        if (health == nullptr) {
            health = target->getComponentInChildren<EnemyHealth>();
        } else if (target->parent() != nullptr) {
            body = target->parent();
        }
        if (health != nullptr && !health->isDead && body->activeInHierarchy()) {
            hunting = true;
            prey = body;
            return prey->position();
        }
    }
    std::optional<Vec3> goal;
    std::vector<SceneObject*> open{task};
    while (!open.empty()) {
        SceneObject* o = open.back();
        open.pop_back();
        if (!o->activeInHierarchy()) continue;
        if (o->getComponent<Finish>() != nullptr && !goal) goal = o->position();
        for (SceneObject* child : o->children())
            open.push_back(child);
    }
    return goal;
}

void AutoplayBot::setStick(const Vec3& worldDirection, float strength) {
    Vec2 stick{0, 0};
    SceneObject* camera = world_.findByPath("/CameraRig");
    Vec3 forward = camera != nullptr ? flat(camera->forward()) : kForward;
    if (glm::length(forward) < 1e-4f) forward = kForward;
    forward = glm::normalize(forward);
    const Vec3 right{forward.z, 0, -forward.x};
    const Vec3 d = flat(worldDirection);
    if (glm::length(d) > 1e-4f) {
        const Vec3 n = glm::normalize(d);
        stick = Vec2{glm::dot(n, right), glm::dot(n, forward)};
        const float len = glm::length(stick);
        if (len > 1e-4f) stick *= strength / len;
    }
    world_.input().joystick = stick;
}

void AutoplayBot::steerTo(const Vec3& target, float arriveRadius, bool hunting) {
    SceneObject* wolf = GamePlayReferences::Instance->Player.get();
    const Vec3 at = wolf->position();
    const double now = world_.time().scaledTime;
    NavigationWorld* nav = navigationWorld();
    if (corners_.empty() || now - plannedAt_ > kReplanSeconds ||
        glm::distance(flat(plannedFor_), flat(target)) > kReplanDistance) {
        corners_.clear();
        corner_ = 0;
        if (nav != nullptr && nav->hasMesh()) corners_ = nav->findPath(at, target).corners;
        if (corners_.empty()) corners_ = {at, target};
        plannedAt_ = now;
        plannedFor_ = target;
    }
    // The next corner that is still ahead of the wolf.
    while (corner_ + 1 < corners_.size() && glm::distance(flat(corners_[corner_]), flat(at)) < 1.2f)
        ++corner_;
    Vec3 aim = corners_[std::min(corner_, corners_.size() - 1)];
    const float remaining = glm::distance(flat(at), flat(target));
    if (corner_ + 1 >= corners_.size()) aim = target;

    // Stuck: little headway for a while; step aside, alternating sides.
    if (glm::distance(flat(at), flat(progressAt_)) > kHeadway) {
        progressAt_ = at;
        progressTime_ = now;
    } else if (now - progressTime_ > kStuckSeconds && remaining > arriveRadius + 0.5f) {
        sidestepUntil_ = now + kSidestepSeconds;
        ++sidesteps_;
        progressTime_ = now;
        corners_.clear();
    }
    Vec3 direction = aim - at;
    if (now < sidestepUntil_) {
        const Vec3 f = flat(direction);
        const Vec3 side = (sidesteps_ % 2 == 0) ? Vec3{f.z, 0, -f.x} : Vec3{-f.z, 0, f.x};
        direction = side - f * 0.3f;
    }
    float strength = remaining > kSprintBeyond ? 1.0f : 0.9f;
    if (hunting && remaining < 3.0f) strength = 0.5f;
    if (!hunting && remaining < arriveRadius) strength = 0.0f;
    setStick(direction, strength);
}

bool AutoplayBot::superAttackReady(std::string_view key) const {
    SceneObject* controls = world_.findByPath("/ControlsCanvas/Controls");
    if (controls == nullptr || !controls->activeInHierarchy()) return false;
    for (SceneObject* button : controls->children()) {
        auto* attack = button->getComponent<superAttack>();
        if (attack != nullptr && attack->attackKey == key && attack->canBeAttacked &&
            button->activeInHierarchy())
            return true;
    }
    return false;
}

void AutoplayBot::playTask() {
    GamePlayReferences* refs = GamePlayReferences::Instance;
    SceneObject* wolf = refs->Player.get();
    world_.input().joystick = {0, 0};
    if (wolf == nullptr || !wolf->activeInHierarchy()) return;
    // Like a player, the bot waits while the controls are hidden (a countdown, the pause
    // after a task): its input would not reach the wolf, and standing still then is no sign
    // of being stuck.
    if (!playerControlsLive(world_)) {
        progressAt_ = wolf->position();
        progressTime_ = world_.time().scaledTime;
        return;
    }
    bool hunting = false;
    SceneObject* prey = nullptr;
    const std::optional<Vec3> target = currentTarget(hunting, prey);
    if (!target) return;
    steerTo(*target, hunting ? 0.0f : 0.5f, hunting);
    if (!hunting) return;

    const Vec3 at = wolf->position();
    Vec3 facing = flat(wolf->forward());
    if (glm::length(facing) > 1e-4f) facing = glm::normalize(facing);
    const Vec3 toPrey = flat(*target - at);
    const float distance = glm::length(toPrey);
    const float ahead = glm::dot(toPrey, facing);
    // A super attack when one is ready and the prey stands where it lands.
    const Vec3 strikePoint = at + facing * kSuperAttackAhead;
    const double now = world_.time().scaledTime;
    if (prey != huntedPrey_) {
        huntedPrey_ = prey;
        huntSince_ = now;
    }
    // Teeth first; a super attack once the wolf is badly hurt, or for prey that has kept away
    // for long.
    const AnimalCharacter* self = wolf->getComponent<AnimalCharacter>();
    const bool hurt =
        self != nullptr && self->statValue("Health") < kHurtShare * self->statMax("Health");
    const bool useSuper = hurt || now - huntSince_ > kChaseBeforeSuperAttack;
    if (useSuper && now >= superAttackWait_ &&
        glm::distance(flat(strikePoint), flat(*target)) < kSuperAttackSlack) {
        for (const char* key : kSuperButtons) {
            if (superAttackReady(key)) {
                world_.input().press(key);
                // One strike at a time: the next only if this one missed.
                superAttackWait_ = now + kSuperAttackGap;
                return;
            }
        }
    }
    if (distance < kStrikeReach + 0.3f && ahead > 0.3f && ahead > distance * 0.7f)
        world_.input().press("Attack");
}

void AutoplayBot::frame() {
    if (done_) return;
    if (handlePanels()) {
        world_.input().joystick = {0, 0};
    } else {
        playTask();
    }
    if (record_ != nullptr) recordFrame();
}

void AutoplayBot::recordFrame() {
    // Nine significant digits give back the very same float, so the replay steers bit for bit.
    const double now = world_.time().realTime;
    const InputState& input = world_.input();
    char line[128];
    if (input.joystick != recordedStick_) {
        recordedStick_ = input.joystick;
        std::snprintf(line, sizeof line, "%.9f joystick %.9g %.9g\n", now, input.joystick.x,
                      input.joystick.y);
        *record_ << line;
    }
    for (const std::string& button : input.pressedButtons) {
        std::snprintf(line, sizeof line, "%.9f button ", now);
        *record_ << line << button << '\n';
    }
}

}  // namespace tp
