// Ad unit identifiers of our own simulated network, one per format. The game uses them as its
// defaults; the simulated network serves any identifier, so they only name what is asked for
// in logs and traces.
#pragma once

namespace tp {

inline constexpr const char* kSimBannerUnitId = "sim-banner-test";
inline constexpr const char* kSimInterstitialUnitId = "sim-interstitial-test";
inline constexpr const char* kSimRewardedUnitId = "sim-rewarded-test";
inline constexpr const char* kSimNativeUnitId = "sim-native-test";

}  // namespace tp
