// A loading panel: activating it loads its target scene in the background, fills a bar over
// 3 scaled seconds, and then lets the new scene take over. A scene that cannot be loaded (a
// build index the list lacks, a broken file) is not waited for: when the new scene should take
// over, the panel says so on its caption ("scene_load_failed" goes to the trace) and 2 scaled
// seconds later the main menu is loaded instead; a main menu that cannot be loaded leaves the
// message standing.
//
// Scene fields (registered type "LoadScreen"):
//   sceneToLoad   build index of the scene to load, default 0
//   loadingImage  object path, the loading picture
//   loadingBar    image path, the bar filled over 3 seconds
//   loadingText   label path, the caption that tells of a scene that cannot be loaded; none
//                 tells nothing (the main menu still follows)
//   time          scaled seconds since the panel became active
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class Image;
class Label;
class AsyncLoad;
}  // namespace tp

class LoadScreen : public tp::Component {
  public:
    int sceneToLoad = 0;
    tp::ObjectRef loadingImage;
    tp::ComponentRef<tp::Image> loadingBar;
    tp::ComponentRef<tp::Label> loadingText;
    float time = 0;

    static void describe(tp::TypeBuilder<LoadScreen>& t);

  protected:
    void start() override;
    void update() override;

  private:
    tp::Routine loadScene();
    // The target could not be loaded: tell the player and go back to the main menu.
    tp::Routine loadFailed(std::string error);
    std::shared_ptr<tp::AsyncLoad> loadingOperation_;
};
