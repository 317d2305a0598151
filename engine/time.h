// Game time and the clocks that drive it.
#pragma once

#include <chrono>
#include <cstdint>

namespace tp {

// What components read each frame. All values in seconds.
struct Time {
    double scaledTime = 0;  // advances by deltaTime; stands still at time scale 0
    double realTime = 0;    // advances by unscaledDeltaTime, whatever the time scale
    float deltaTime = 0;    // this frame's scaled step
    float unscaledDeltaTime = 0;
    float timeScale = 1;  // 0 freezes scaled waits and deltaTime; real waits go on
    std::int64_t frameCount = 0;
};

// Supplies the real duration of each frame. The headless loop and every test use FixedClock,
// so a run is the same on every machine; the window uses RealClock.
class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since the previous call (the first call returns one step / a small value).
    virtual double nextFrameSeconds() = 0;
};

class FixedClock final : public Clock {
  public:
    explicit FixedClock(double step = 1.0 / 60.0) : step_(step) {}
    double nextFrameSeconds() override { return step_; }
    double step() const { return step_; }

  private:
    double step_;
};

class RealClock final : public Clock {
  public:
    // maxStep caps one frame (a stall in a debugger must not teleport animals).
    explicit RealClock(double maxStep = 0.1) : maxStep_(maxStep) {}
    double nextFrameSeconds() override;

  private:
    double maxStep_;
    bool started_ = false;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace tp
