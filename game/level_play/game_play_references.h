// The gameplay scene's registry: the objects and widgets the level flow switches on and off.
// Every frame the wolf being played is active, the health bar shows its "Health" stat as a
// share of the stat's maximum (0 once it died), so bites, a heal and a revive show at once.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class Canvas;
class Label;
class Slider;
}  // namespace tp

class GamePlayReferences : public tp::Component {
  public:
    static GamePlayReferences* Instance;

    std::vector<tp::ObjectRef> Players;  // the four wolves, by wolf index
    tp::ObjectRef Player;                // the wolf being played
    std::vector<tp::ObjectRef> companions;
    std::vector<tp::ObjectRef> PlayerPos;  // start point per level
    std::vector<tp::ObjectRef> Levels;     // level object per level
    tp::ObjectRef freeLookCamera;
    tp::ComponentRef<tp::Slider> slider;  // the wolf's health bar
    tp::ComponentRef<tp::Canvas> controls;
    tp::ComponentRef<tp::Canvas> miniMap;
    tp::ObjectRef levelComplete;
    tp::ObjectRef lastLevelComplete;
    tp::ObjectRef levelFailed;
    tp::ObjectRef pausePanel;
    tp::ObjectRef rateUsPanel;
    tp::ObjectRef watchAdRevive;
    tp::ObjectRef noInternet;
    tp::ObjectRef storyPanel;
    tp::ComponentRef<tp::Label> taskText;
    tp::ObjectRef menuLoadScreen;
    tp::ObjectRef restartLoadScreen;

    static void describe(tp::TypeBuilder<GamePlayReferences>& t);

    // Canvas switches that tolerate missing canvases.
    void setControlsEnabled(bool enabled);
    void setMiniMapEnabled(bool enabled);

  protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
};

// Activates or deactivates an optional object.
void setActiveIfAlive(const tp::ObjectRef& object, bool active);
