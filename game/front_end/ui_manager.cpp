/*
 * Handlers that switch a single panel for scene buttons. Each one looks the panel reference up at
 * the moment of the press, so a panel destroyed since then turns the press into no action.
 */
#include "game/front_end/ui_manager.h"

#include "engine/type_builder.h"
#include "engine/world.h"
#include "game/front_end/load_screen.h"

void UIManager::describe(tp::TypeBuilder<UIManager>& t) {
    t.field("panelMenu", &UIManager::panelMenu)
        .method("ShowMenu", &UIManager::ShowMenu)
        .method("HideMenu", &UIManager::HideMenu);
}

void UIManager::awake() {
    // Overrides whatever active state the scene gave the panel.
    if (tp::SceneObject* panel = panelMenu.get()) panel->setActive(false);
}

void UIManager::ShowMenu() {
    tp::SceneObject* panel = panelMenu.get();
    if (panel == nullptr) return;
    // Time runs again before the loading panel wakes, so its first frame already counts.
    if (panel->getComponentInChildren<LoadScreen>() != nullptr) world().setTimeScale(1);
    panel->setActive(true);
}

void UIManager::HideMenu() {
    if (tp::SceneObject* panel = panelMenu.get()) panel->setActive(false);
}
