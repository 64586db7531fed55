#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "game/ads/ads_manager.h"
#include "game/ads/i_ads_provider.h"
#include "platform/ad_sdk_types.h"
#include "platform/app_open_ad.h"
#include "platform/banner_view.h"
#include "platform/interstitial_ad.h"
#include "platform/rewarded_ad.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// The ad network provider: consent, then the ad SDK, then the full-screen formats (interstitial,
// static interstitial, rewarded, app open) and the banners (standard and medium rectangle). It
// reads its settings from AdsManager::Instance at each use, so remote changes apply from the next
// load or show. Failed loads retry on the component's own timed calls with growing delays.
class AdMobAdsProvider : public IAdsProvider {
  public:
    enum class FullScreenFormat { Interstitial, StaticInterstitial, Rewarded, AppOpen };

    // The network's test units, used in place of the manager's identifiers when test ads are on.
    std::string testBannerUnitId{platform::TestAdUnits::Banner};
    std::string testRectBannerUnitId{platform::TestAdUnits::RectangleBanner};
    std::string testInterstitialUnitId{platform::TestAdUnits::Interstitial};
    std::string testRewardedUnitId{platform::TestAdUnits::Rewarded};
    std::string testAppOpenUnitId{platform::TestAdUnits::AppOpen};

    static void Describe(engine::TypeBuilder<AdMobAdsProvider>& t);

    // IAdsProvider.
    void Initialize() override;
    bool ShowBannerAd(AdCallback onComplete, AdCallback onSkipped, AdCallback onFailed) override;
    bool ShowInterstitialAd(AdCallback onComplete, AdCallback onSkipped,
                            AdCallback onFailed) override;
    bool ShowStaticInterstitialAd(AdCallback onComplete, AdCallback onSkipped,
                                  AdCallback onFailed) override;
    bool ShowRewardedAd(AdCallback onComplete, AdCallback onSkipped, AdCallback onFailed) override;
    void LoadBannerAD() override;
    void LoadInterstitialAD() override;
    void LoadRewardedAD() override;
    void LoadAppOpenAD() override;
    bool CheckRewardIsAvailable() override;
    bool CheckInterstitialIsAvailable() override;
    bool CheckStaticInterstitialIsAvailable() override;
    bool CheckBannerIsAvailable() override;
    void HideBanner() override;
    void ShowHideBanner() override;
    void DestroyBanner() override;

    bool CheckADsInitialized() { return _isInitialized; }
    // The manager's banner load once it has switched to the game scene.
    void LoadAdsPlacements();
    // Loads the rectangle banner until one has loaded, then shows it.
    void ShowRectBanner();
    void HideRectBanner();

    // Returning to the app shows an app-open ad when one may be shown.
    void OnApplicationFocus(bool hasFocus) override;

    // SDK completions. Public so that a binding (or a test) can deliver any outcome the SDK
    // allows, including a load with neither an ad nor an error.
    void OnConsentInfoUpdated(std::optional<platform::FormError> error);
    void OnFullScreenAdLoaded(FullScreenFormat format, std::shared_ptr<platform::FullScreenAd> ad,
                              std::optional<platform::LoadAdError> error);

    // What a test needs to see of the provider's state.
    int appOpenTierIndex() const { return _appOpenTierIndex; }
    int bannerRetryAttempt() const { return _bannerRetryAttempt; }
    const std::shared_ptr<platform::BannerView>& bannerView() const { return _bannerView; }
    const std::shared_ptr<platform::BannerView>& rectBannerView() const { return _rectBannerView; }

  private:
    struct Slot {
        std::shared_ptr<platform::FullScreenAd> ad;  // the last ad a load handed over
        // The ad being shown, kept until it closes or fails to open so its events still arrive
        // when a new load replaces `ad` meanwhile.
        std::shared_ptr<platform::FullScreenAd> onScreen;
        int retryAttempt = 0;
    };

    // Timed by name, hence registered operations.
    void InitializeAds();
    void LoadStaticInterstitialAD();
    void ShowAppOpenAD();
    void EnableAppOpenCheck();
    void LoadRectBanner();

    static platform::AdRequest CreateAdRequest() { return {}; }
    bool CheckInterstitialToShow() const;
    bool CheckRewardToShow() const;
    bool CheckAppOpenToShow() const;
    bool CheckBannerToShow() const;
    bool FormatGate(FullScreenFormat format) const;

    Slot& SlotOf(FullScreenFormat format) { return _slots[static_cast<size_t>(format)]; }
    bool IsReady(FullScreenFormat format);
    void LoadFullScreen(FullScreenFormat format);
    template <class Ad>
    void RequestFullScreen(FullScreenFormat format, const std::string& adUnitId);
    void RegisterFullScreenEventHandlers(FullScreenFormat format, platform::FullScreenAd& ad);
    void OnFullScreenClosed(FullScreenFormat format);
    void OnFullScreenFailedToOpen(FullScreenFormat format, const platform::AdError& error);
    void OnInitializationComplete(std::optional<platform::InitializationStatus> status);
    // Interstitial and static interstitial share one set of callbacks.
    bool ShowInterstitialFormat(FullScreenFormat format, AdCallback onComplete,
                                AdCallback onSkipped, AdCallback onFailed);
    void SetReadyToShowAppOpen(bool ready) const;

    void RegisterBannerEventHandlers();
    void RegisterRectBannerEventHandlers();
    static void RegisterBannerViewLogs(platform::BannerView& view);

    bool _isInitialized = false;
    // Held ads and their failed-load counts, by FullScreenFormat.
    std::array<Slot, 4> _slots;
    AdCallback _onCompleteInterstitialAdCallBack;
    AdCallback _onFailedInterstitialAdCallBack;
    AdCallback _onSkippedInterstitialAdCallBack;
    int _appOpenTierIndex = 0;
    bool _showAppOpenOnFirstOpen = false;

    std::shared_ptr<platform::BannerView> _bannerView;
    bool _isBannerLoaded = false;
    int _bannerRetryAttempt = 5;
    std::shared_ptr<platform::BannerView> _rectBannerView;
    bool _rectBannerLoaded = false;
};

}  // namespace game
