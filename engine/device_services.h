// The device the game runs on, reached by the game's components. The app sets the real one;
// until then (tests, tools) a headless device records vibrations in the trace ("vibration"),
// reports a local network and opens nothing (every link is refused: "url_refused").
#pragma once

#include "platform/device.h"

namespace tp {

class World;

// Not owned; nullptr restores the headless device.
void setDevice(Device* device);
Device& device();
// Polls the current device at the start of every frame of the world, so the outcomes of links
// opened in one frame reach the game in a later one.
void attachDevice(World& world);

class HeadlessDevice : public Device {
  public:
    void vibrate() override;
    void setScreenNeverSleeps(bool neverSleeps) override { neverSleeps_ = neverSleeps; }
    bool screenNeverSleeps() const { return neverSleeps_; }
    Reachability internetReachability() const override { return reachability_; }
    void setReachability(Reachability r) { reachability_ = r; }
    bool openUrl(std::string_view url, UrlOutcome outcome = {}) override;
    void quit() override { quitRequested_ = true; }
    bool quitRequested() const override { return quitRequested_; }
    void debugLog(std::string_view text) override;

  private:
    bool neverSleeps_ = false;
    bool quitRequested_ = false;
    Reachability reachability_ = Reachability::LocalNetwork;
};

}  // namespace tp
