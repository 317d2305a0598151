/*
 * Turns steady-clock readings into frame lengths: the first call returns 1/60 second, later ones
 * the gap clamped to 0..maxStep_.
 */
#include "engine/time.h"

#include <algorithm>

namespace tp {

double RealClock::nextFrameSeconds() {
    auto now = std::chrono::steady_clock::now();
    if (!started_) {
        started_ = true;
        last_ = now;
        return 1.0 / 60.0;
    }
    double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return std::clamp(seconds, 0.0, maxStep_);
}

}  // namespace tp
