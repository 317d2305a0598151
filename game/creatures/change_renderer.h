// Shows the picture of the chosen wolf on the image of its object: before the first frame the
// image's sprite becomes images[the saved wolf index] (GamePrefs::getPlayer, key "Player").
// An index outside the list (fewer pictures than wolves, or a bad stored value) leaves the
// picture unchanged; so does an object without an image.
//
// Scene fields (registered type "changeRenderer"):
//   images  a list of sprite names, one per wolf in the order of the wolf indices
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class Image;
}

class changeRenderer : public tp::Component {
  public:
    std::vector<std::string> images;
    tp::ComponentRef<tp::Image> renderImage;  // the image of the same object, set at start

    static void describe(tp::TypeBuilder<changeRenderer>& t);

  protected:
    void start() override;
};
