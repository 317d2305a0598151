// A loading panel: activating it loads its target scene in the background, fills a bar over
// 3 scaled seconds, and then lets the new scene take over.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class Image;
class AsyncLoad;
}  // namespace tp

class LoadScreen : public tp::Component {
  public:
    int sceneToLoad = 0;
    tp::ObjectRef loadingImage;
    tp::ComponentRef<tp::Image> loadingBar;
    float time = 0;

    static void describe(tp::TypeBuilder<LoadScreen>& t);

  protected:
    void start() override;
    void update() override;

  private:
    tp::Routine loadScene();
    std::shared_ptr<tp::AsyncLoad> loadingOperation_;
};
