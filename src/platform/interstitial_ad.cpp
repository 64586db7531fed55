/*
 * Loads and shows interstitial ads through the shared full-screen code, passing no reward
 * callback.
 */
#include "platform/interstitial_ad.h"

namespace platform {

void InterstitialAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback callback) {
    LoadAs<InterstitialAd>(AdFormat::Interstitial, adUnitId, std::move(callback));
}

void InterstitialAd::Show() {
    ShowWith(nullptr);
}

}  // namespace platform
