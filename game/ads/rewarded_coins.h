// The offer to watch a rewarded video for 100 coins: it freezes the game and silences the
// music while open; a watched video adds the coins, a missing one shows the no-internet panel.
#pragma once

#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

class RewardedCoins : public tp::Component {
  public:
    static constexpr int kCoinsPerVideo = 100;

    tp::ObjectRef watchAdForCoins;
    tp::ObjectRef noInternet;
    tp::ComponentRef<tp::AudioSource> normalBtnSound;

    static void describe(tp::TypeBuilder<RewardedCoins>& t);

    void WatchAdForCoins();
    void ShowRewardedAd();
    void watchLater();
    void noInternetOk();
    void RewardGiven();
    void RewardFailed();

  private:
    tp::Routine completeReward();
    void musicOn();
    void musicOff();
    void clickIfSoundOn();
    // Closes the offer without a reward: music back, sound back, time running.
    void closeOffer();
};
