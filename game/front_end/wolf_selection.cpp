/*
 * Steps a camera through a list of viewing positions and keeps the index in view saved as the
 * player's choice. An arrow press that changes the wolf goes through showWolf, which updates
 * count, sets the camera target and disables the arrows; update then moves the camera and enables
 * them again on arrival, so a new step cannot begin during that glide. play hands over to a
 * loading panel, while backBtn and the banner use routines that wait in scaled time.
 */
#include "game/front_end/wolf_selection.h"

#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/ui/button.h"
#include "engine/world.h"
#include "game/analytics/analytics.h"
#include "game/front_end/bgm_loop.h"
#include "game/front_end/screen_actions.h"
#include "game/saved_state/game_prefs.h"

namespace {

constexpr int kMainMenuScene = 0;
// Below this squared distance the camera counts as arrived.
constexpr float kArrivedSquared = 1e-10f;

void setInteractable(const tp::ComponentRef<tp::Button>& button, bool interactable) {
    if (tp::Button* b = button.get()) b->setInteractable(interactable);
}

}  // namespace

void wolfSelection::describe(tp::TypeBuilder<wolfSelection>& t) {
    t.field("cam", &wolfSelection::cam)
        .field("camPos", &wolfSelection::camPos)
        .field("rightBtn", &wolfSelection::rightBtn)
        .field("leftBtn", &wolfSelection::leftBtn)
        .field("playBtn", &wolfSelection::playBtn)
        .field("loadScreen", &wolfSelection::loadScreen)
        .field("normalBtnSound", &wolfSelection::normalBtnSound)
        .field("arrowBtnSound", &wolfSelection::arrowBtnSound)
        .method("rightArrow", &wolfSelection::rightArrow)
        .method("leftArrow", &wolfSelection::leftArrow)
        .method("play", &wolfSelection::play)
        .method("backBtn", &wolfSelection::backBtn)
        .method("manageLock", &wolfSelection::manageLock);
}

void wolfSelection::start() {
    // gliding_ is still false, so this first approach to the target emits no trace event.
    camtarget = viewingPosition(count);
    manageLock(count);
    startRoutine(hideBannerSoon());
    GamePrefs::setPlayer(0);
    // Every wolf is playable.
    GamePrefs::setPlayer1();
    GamePrefs::setPlayer2();
    GamePrefs::setPlayer3();
    GamePrefs::setPlayer4();
    BGMLoop::activeScene = 3;
}

void wolfSelection::update() {
    tp::SceneObject* camera = cam.get();
    if (camera == nullptr) return;
    const tp::Vec3 position = camera->position();
    const tp::Vec3 toTarget = camtarget - position;
    const float squared = glm::dot(toTarget, toTarget);
    if (squared < kArrivedSquared) {
        // The arrows are enabled in every frame spent at the target, while gliding_ limits the
        // trace event to the first of them.
        setArrowsInteractable(true);
        if (gliding_) {
            gliding_ = false;
            tp::trace().emit("camera_glide", {{"phase", "end"}, {"wolf", count}});
        }
        return;
    }
    const float distance = std::sqrt(squared);
    // At 0.02 s a step is 0.3 units: from 1 unit away the camera covers three tenths, from 0.2
    // away it lands. distance is at least about 1e-5 here, so the division below has no zero
    // divisor.
    const float stepLength = kGlideSpeed * world().time().deltaTime;
    // The last step lands exactly on the target, so arrival is seen in the next frame.
    camera->setPosition(distance <= stepLength ? camtarget
                                               : position + toTarget * (stepLength / distance));
}

tp::Vec3 wolfSelection::viewingPosition(int index) {
    // The sign is tested first because a negative index would become a huge value in the cast.
    if (index >= 0 && static_cast<std::size_t>(index) < camPos.size())
        if (const tp::SceneObject* target = camPos[static_cast<std::size_t>(index)].get())
            return target->position();
    // One flag serves all wolves, so only the first missing position is logged.
    if (!missingPositionLogged_) {
        tp::logWarning("wolf selection: no viewing position for wolf " + std::to_string(index) +
                       "; the camera stays where it is");
        missingPositionLogged_ = true;
    }
    const tp::SceneObject* camera = cam.get();
    // Targeting the camera's own place makes the next update count as arrived, which frees the
    // arrows again.
    return camera != nullptr ? camera->position() : camtarget;
}

int wolfSelection::wolfCount() const {
    const int listed = static_cast<int>(camPos.size());
    return listed < kMaxWolves ? listed : kMaxWolves;
}

void wolfSelection::setArrowsInteractable(bool interactable) {
    setInteractable(rightBtn, interactable);
    setInteractable(leftBtn, interactable);
}

void wolfSelection::manageLock(int c) {
    bool playable = false;
    switch (c) {
        case 0:
            playable = true;
            break;
        case 1:
            // The flag accessors count from one: wolf index 1 reads player 2, index 3 reads player
            // 4.
            playable = GamePrefs::getPlayer2() == 1;
            break;
        case 2:
            playable = GamePrefs::getPlayer3() == 1;
            break;
        case 3:
            playable = GamePrefs::getPlayer4() == 1;
            break;
        default:
            break;
    }
    if (playable) setInteractable(playBtn, true);
}

void wolfSelection::showWolf(int index) {
    count = index;
    GamePrefs::setPlayer(count);
    camtarget = viewingPosition(count);
    gliding_ = true;
    tp::trace().emit("camera_glide", {{"phase", "start"}, {"wolf", count}});
    setArrowsInteractable(false);
    manageLock(count);
}

void wolfSelection::rightArrow() {
    playIfPresent(arrowBtnSound);
    // No wrap-around: with four positions and count 3, 4 < 4 fails and only the sound plays.
    if (count + 1 < wolfCount()) showWolf(count + 1);
}

void wolfSelection::leftArrow() {
    playIfPresent(arrowBtnSound);
    if (count > 0) showWolf(count - 1);
}

void wolfSelection::play() {
    playIfPresent(normalBtnSound);
    GamePrefs::setPlayer(count);
    Analytics::LogEvent("WolfSelection", "SelectedWolf", static_cast<float>(count));
    startLoadingPanel(world(), loadScreen);
}

void wolfSelection::backBtn() {
    startRoutine(backSoon());
}

tp::Routine wolfSelection::hideBannerSoon() {
    co_await tp::waitScaled(1);
    hideBannerIfLive();
}

tp::Routine wolfSelection::backSoon() {
    // The click starts before the wait, so it can be heard before the scene is replaced.
    playIfPresent(normalBtnSound);
    co_await tp::waitScaled(0.2);
    loadSceneNow(kMainMenuScene);
}
