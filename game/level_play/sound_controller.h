// The gameplay scene's sound holder: the gameplay music and the sounds the level plays.
#pragma once

#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

class SoundController : public tp::Component {
  public:
    static SoundController* instance;

    tp::ComponentRef<tp::AudioSource> gamePlayBGM;
    tp::ComponentRef<tp::AudioSource> normalBtnSound;
    tp::ComponentRef<tp::AudioSource> levelCompleteSound;
    tp::ComponentRef<tp::AudioSource> levelFailedSound;
    tp::ComponentRef<tp::AudioSource> jungleAmbience;

    static void describe(tp::TypeBuilder<SoundController>& t);

    // Only with "Music" at 2: plays the music (if not playing), heard through the listener
    // pause at full volume.
    void GamePlayMusicOn();
    // The music goes on silently and respects the listener pause again.
    void GamePlayMusicOff();
    // The gameplay click, when the holder and its source exist.
    static void click();

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
};
