/*
 * Implements three small components for a demo scene: a timed panel toggle, a clickable button and
 * a holder of settings actions. The describe functions publish fields and methods by name, and
 * DemoButton runs whatever method calls its onClick list holds.
 */
#include "apps/common/demo_components.h"

#include "engine/type_builder.h"
#include "engine/world.h"
#include "game/analytics/analytics.h"
#include "game/saved_state/game_prefs.h"

namespace tp {

void DemoBlinker::describe(TypeBuilder<DemoBlinker>& t) {
    t.field("panel", &DemoBlinker::panel).field("interval", &DemoBlinker::interval);
}

void DemoBlinker::start() {
    startRoutine(blink());
}

Routine DemoBlinker::blink() {
    while (true) {
        co_await waitScaled(interval);
        if (SceneObject* p = panel.get()) p->setActive(!p->activeSelf());
    }
}

void DemoButton::describe(TypeBuilder<DemoButton>& t) {
    t.field("interactable", &DemoButton::interactable).field("onClick", &DemoButton::onClick);
}

bool DemoButton::click() {
    // A refused click runs none of the calls; an accepted one returns true even with an empty
    // onClick.
    if (!interactable || !isActiveAndEnabled()) return false;
    for (const MethodCall& call : onClick)
        call.invoke();
    return true;
}

void DemoSettings::describe(TypeBuilder<DemoSettings>& t) {
    t.field("privacyPanel", &DemoSettings::privacyPanel);
    t.method("acceptPolicy", &DemoSettings::acceptPolicy)
        .method("toggleSound", &DemoSettings::toggleSound)
        .method("chooseWolf", &DemoSettings::chooseWolf);
}

void DemoSettings::acceptPolicy() {
    GamePrefs::SetPolicy(1);
    GamePrefs::store().save();
    Analytics::initialize(1);
    Analytics::LogEvent("MainMenu", "PrivacyAccepted", 1);
    if (SceneObject* panel = privacyPanel.get()) panel->setActive(false);
}

void DemoSettings::toggleSound() {
    // Only 2 turns into 1; any other stored value becomes 2.
    GamePrefs::SetSound(GamePrefs::GetSound() == 2 ? 1 : 2);
}

void DemoSettings::chooseWolf(int index) {
    GamePrefs::setPlayer(index);
    Analytics::LogEvent("WolfSelection", "SelectedWolf", static_cast<float>(index));
}

void registerDemoComponents() {
    types().add<DemoBlinker>("DemoBlinker");
    types().add<DemoButton>("DemoButton");
    types().add<DemoSettings>("DemoSettings");
}

}  // namespace tp
