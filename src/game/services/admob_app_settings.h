#pragma once
// The AdMob application ids and the other mobile platform's unit ids, as
// build settings. A release build passes its own with -DTOMBECK_ADMOB_APP_ID=…
// (and the TOMBECK_IOS_… ones); without them the ad network's public sample
// ids are used, which never bill. The Android unit ids live with the record
// defaults (game/data/ad_unit_settings.h).
#ifndef TOMBECK_ADMOB_APP_ID
#define TOMBECK_ADMOB_APP_ID "ca-app-pub-3940256099942544~3347511713"
#endif
#ifndef TOMBECK_IOS_ADMOB_APP_ID
#define TOMBECK_IOS_ADMOB_APP_ID "ca-app-pub-3940256099942544~1458002511"
#endif
#ifndef TOMBECK_IOS_ADMOB_BANNER_ID
#define TOMBECK_IOS_ADMOB_BANNER_ID "ca-app-pub-3940256099942544/2934735716"
#endif
#ifndef TOMBECK_IOS_ADMOB_INTER_ID
#define TOMBECK_IOS_ADMOB_INTER_ID "ca-app-pub-3940256099942544/4411468910"
#endif
#ifndef TOMBECK_IOS_ADMOB_REWARD_ID
#define TOMBECK_IOS_ADMOB_REWARD_ID "ca-app-pub-3940256099942544/1712485313"
#endif
