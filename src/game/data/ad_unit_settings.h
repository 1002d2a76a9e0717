#pragma once
// The build's three default AdMob unit ids. A release build passes its own
// with -DTOMBECK_ADMOB_BANNER_ID="..." (and _INTER_, _REWARD_); without them
// the build uses the ad network's public test units, which never bill.
#ifndef TOMBECK_ADMOB_BANNER_ID
#define TOMBECK_ADMOB_BANNER_ID "ca-app-pub-3940256099942544/6300978111"
#endif
#ifndef TOMBECK_ADMOB_INTER_ID
#define TOMBECK_ADMOB_INTER_ID "ca-app-pub-3940256099942544/1033173712"
#endif
#ifndef TOMBECK_ADMOB_REWARD_ID
#define TOMBECK_ADMOB_REWARD_ID "ca-app-pub-3940256099942544/5224354917"
#endif

namespace tombeck::ad_unit_settings {
inline constexpr const char* kBanner = TOMBECK_ADMOB_BANNER_ID;
inline constexpr const char* kInterstitial = TOMBECK_ADMOB_INTER_ID;
inline constexpr const char* kRewarded = TOMBECK_ADMOB_REWARD_ID;
}  // namespace tombeck::ad_unit_settings
