// Steps the front-end screens share: starting a loading panel, loading a scene at once, playing
// an optional button sound and hiding the banner of the ad service when it is alive.
#pragma once

#include "engine/audio_source.h"
#include "engine/object_ref.h"

namespace tp {
class World;
}

// Puts the time scale back to 1 and activates the loading panel. The panel counts scaled
// seconds, so a frozen game would otherwise leave it standing forever. A missing panel is
// skipped (the scene data lacks it) after the time scale is set.
void startLoadingPanel(tp::World& world, const tp::ObjectRef& panel);

// Loads a build index synchronously through the running scene manager; the swap happens at the
// end of the frame. Without a scene manager, or when the scene cannot be loaded, one error is
// logged and the current scene stays.
void loadSceneNow(int buildIndex);

// Plays the source when it is still there; an absent sound is simply not heard.
void playIfPresent(const tp::ComponentRef<tp::AudioSource>& source);

// Asks the ad service to hide its banner when a service object is alive.
void hideBannerIfLive();
