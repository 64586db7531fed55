#pragma once

#include "game/ads/i_ads_provider.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

class CrossPromotionManager;

// Serves the ad manager's banner and interstitial requests with CrossPromotionManager::Instance.
// It has no rewarded or app-open ads, and the static interstitial is not supported.
class CrossPromotionAdsProvider : public IAdsProvider {
  public:
    static void Describe(engine::TypeBuilder<CrossPromotionAdsProvider>& t);

    // Throws std::logic_error when there is no manager.
    void Initialize() override;
    bool ShowBannerAd(AdCallback onComplete, AdCallback onSkipped, AdCallback onFailed) override;
    bool ShowInterstitialAd(AdCallback onComplete, AdCallback onSkipped,
                            AdCallback onFailed) override;
    // Both throw std::logic_error: not supported.
    bool ShowStaticInterstitialAd(AdCallback onComplete, AdCallback onSkipped,
                                  AdCallback onFailed) override;
    bool CheckStaticInterstitialIsAvailable() override;
    bool ShowRewardedAd(AdCallback onComplete, AdCallback onSkipped, AdCallback onFailed) override;
    void LoadBannerAD() override;
    void LoadInterstitialAD() override {}
    void LoadRewardedAD() override {}
    void LoadAppOpenAD() override {}
    bool CheckRewardIsAvailable() override { return false; }
    bool CheckInterstitialIsAvailable() override;
    bool CheckBannerIsAvailable() override;
    void HideBanner() override;
    void ShowHideBanner() override;
    void DestroyBanner() override;

  private:
    // Null once the manager is gone; every request then finds nothing ready.
    static CrossPromotionManager* Manager();
};

}  // namespace game
