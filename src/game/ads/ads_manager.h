#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "game/ads/i_ads_provider.h"

namespace game {

// The one object through which the game deals with advertising: settings, the provider list,
// the consent gate, the remote values per format and the splash switch.
class AdsManager : public engine::Component {
  public:
    enum class Account : int32_t { GooglePlay = 0, AppStore = 1, Amazon = 2, None = 3 };
    enum class SplashSceneSwitcher : int32_t { Enable = 0, Disable = 1 };
    enum class BannerPlacement : int32_t { Top = 0, Bottom = 1 };
    enum class BannerInitState : int32_t { AutoInitialize = 0, ManualInitialize = 1, Disable = 2 };
    enum class BannerType : int32_t { Adaptive = 0, Banner = 1 };
    enum class NetworkType : int32_t { None = 0, Admob = 1 };
    enum class UserConsent : int32_t { ShowConsent = 0, None = 1 };
    enum class AdmobAdPlacements : int32_t {
        AppOpenPlacement = 0,
        RewardedPlacement = 1,
        AllPlacements = 2,
        None = 3
    };
    enum class AdmobRectBannerPlacement : int32_t {
        TopLeft = 0,
        TopCenter = 1,
        TopRight = 2,
        Center = 3,
        BottomLeft = 4,
        BottomCenter = 5,
        BottomRight = 6,
        Custom = 7
    };

    inline static engine::Ref<AdsManager> Instance;

    std::string admobBannerID;
    std::string admobRectBannerID;
    std::vector<std::string> admobInterstitialID;
    std::vector<std::string> admobStaticInterstitialID;
    std::vector<std::string> admobRewardedID;
    std::string admobNativeID;
    std::vector<std::string> admobAppOpenID;
    AdmobAdPlacements admobAdPlacement = AdmobAdPlacements::None;
    AdmobRectBannerPlacement admobRectBannerPlacement = AdmobRectBannerPlacement::TopCenter;
    glm::vec2 admobRectBannerCustomPosition{0.0f, 0.0f};
    bool enableAdmobTestAds = false;
    Account accountName = Account::None;
    BannerInitState bannerInitState = BannerInitState::AutoInitialize;
    BannerPlacement bannerPlacement = BannerPlacement::Bottom;
    BannerType bannerType = BannerType::Banner;
    NetworkType bannerNetworkType = NetworkType::None;
    NetworkType interstitialNetworkType = NetworkType::None;
    NetworkType rewardedNetworkType = NetworkType::None;
    NetworkType appOpenNetworkType = NetworkType::None;
    bool isReadyToShowAppOpen = true;
    bool isSceneSwitchedForAppOpen = false;
    // Invoked and then cleared by the provider when an app-open ad closes.
    std::vector<std::function<void()>> OnLoadSceneOnAppOpenCloseOnStart;
    // Invoked by the provider when its ad SDK start-up begins.
    std::function<void()> StartLoadingNextScene;

    void ShowBanner(AdCallback onComplete, AdCallback onSkipped, AdCallback onFailed);
    void HideBanner();
};

}  // namespace game
