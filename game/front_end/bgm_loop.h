// The front-end music: one object that plays through the main menu, wolf selection and level
// selection, follows the sound and music switches, and carries the label of the current
// screen. The gameplay scene destroys it; the next main menu makes a new one.
#pragma once

#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

class BGMLoop : public tp::Component {
  public:
    // The registered music object; empty once it is destroyed.
    static tp::ComponentRef<BGMLoop> BGM;
    // The screen the player is on: 1 main menu, 2 level selection, 3 wolf selection,
    // 4 gameplay. Kept class-wide so it reads the same whether or not the music object lives.
    static int activeScene;

    tp::ComponentRef<tp::AudioSource> music;

    static void describe(tp::TypeBuilder<BGMLoop>& t);
    // With music on (2) or never set (0): heard through the listener pause at full volume.
    void musicOn();
    // Silent and respecting the listener pause again; it keeps playing.
    void musicOff();
    // The live music object, or nullptr.
    static BGMLoop* live() { return BGM.get(); }

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    bool registered_ = false;  // this object is (or was) the registered music object
};
