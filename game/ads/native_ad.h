// Holds the one canvas through which the native ad is seen, for the whole run: the screens
// switch it on at calm moments (loading, pause, level end) and off during play.
#pragma once

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class Canvas;
}

class NativeAd : public tp::Component {
  public:
    // The canvas of the first holder; empty once that holder is gone.
    static tp::ComponentRef<tp::Canvas> canvas;

    static void describe(tp::TypeBuilder<NativeAd>& t);
    // Switches the native-ad canvas when one is alive.
    static void setCanvasEnabled(bool enabled);

  protected:
    void awake() override;
};
