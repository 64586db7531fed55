#pragma once

#include "platform/full_screen_ad.h"

namespace platform {

using InterstitialAd = PlainFullScreenAd<AdFormat::Interstitial>;

}  // namespace platform
