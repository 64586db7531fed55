#pragma once

#include "game/ads/i_ads_provider.h"

namespace test {

// An ad provider with nothing to show and nothing to load: tests derive from it and override the
// few calls they script.
class IdleAdsProvider : public game::IAdsProvider {
  public:
    using AdCallback = game::AdCallback;

    void Initialize() override {}
    bool ShowBannerAd(AdCallback, AdCallback, AdCallback) override { return false; }
    bool ShowInterstitialAd(AdCallback, AdCallback, AdCallback) override { return false; }
    bool ShowStaticInterstitialAd(AdCallback, AdCallback, AdCallback) override { return false; }
    bool ShowRewardedAd(AdCallback, AdCallback, AdCallback) override { return false; }
    void LoadBannerAD() override {}
    void LoadInterstitialAD() override {}
    void LoadRewardedAD() override {}
    void LoadAppOpenAD() override {}
    bool CheckRewardIsAvailable() override { return false; }
    bool CheckInterstitialIsAvailable() override { return false; }
    bool CheckStaticInterstitialIsAvailable() override { return false; }
    bool CheckBannerIsAvailable() override { return false; }
    void HideBanner() override {}
    void ShowHideBanner() override {}
    void DestroyBanner() override {}
};

}  // namespace test
