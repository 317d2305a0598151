// The offer to watch a rewarded video for 100 coins: it freezes the game and silences the
// music while open; a watched video adds the coins, a missing one shows the no-internet panel.
// The level clock stands while the offer is open; whichever way the offer closes (reward,
// decline, no-internet OK) the clock runs on if it was running when the offer opened.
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
    // Closes the offer without a reward: music back, sound back, time and clock running.
    void closeOffer();
    // Sets the level clock running again when the offer stopped it.
    void resumeClock();
    bool resumeClock_ = false;
};
