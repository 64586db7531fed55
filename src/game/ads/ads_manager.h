#pragma once

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/prefab_ref.h"
#include "engine/routine.h"
#include "game/ads/i_ads_provider.h"

namespace engine {
class GameObject;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace platform {
class RemoteConfigClient;
}

namespace game {

// The one object through which the game deals with advertising: settings, the provider list,
// the consent gate, the remote values per format and the splash switch. Lives in the splash scene
// and survives every scene load; a second one removes its whole object.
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

    using RemoteConfig = platform::RemoteConfigClient;

    // Stored 1 once the user consented through the dialogue.
    static constexpr const char* ConsentPref = "consent";
    static constexpr double NoRewardPanelSeconds = 1.5;
    static constexpr double ProviderInitializeIntervalSeconds = 3.0;  // real time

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
    SplashSceneSwitcher splashSceneSwitch = SplashSceneSwitcher::Disable;
    int32_t splashSceneSwitchTime = 9;  // seconds of game time
    engine::PrefabRef noRewardAdPanel;
    UserConsent userConsent = UserConsent::None;
    engine::PrefabRef consentDialogue;
    std::string privacyPolicyLink;
    std::string termOfUseLink;
    // Remote keys; the scene may rename them.
    std::string bannerRemoteConfigId = "banner";
    std::string adaptiveBannerRemoteConfigId = "adaptiveBanner";
    std::string interstitialRemoteConfigId = "interstitial";
    std::string rewardRemoteConfigId = "reward";
    std::string appOpenRemoteConfigId = "appOpen";
    std::string internetConnectivity = "internetConnectivity";
    bool internetConnectivityState = false;
    engine::PrefabRef internetConnectivityPanelPrefab;
    // The run's remote configuration client as the last loaded notification delivered it
    // (null when nothing could be fetched); it outlives every scene.
    RemoteConfig* FirebaseRemoteConfigObject = nullptr;

    static void Describe(engine::TypeBuilder<AdsManager>& t);

    void Awake() override;
    void OnDestroy() override;

    // ---- Set-up and remote values ----
    void LoadMainScene();
    void OnFirebaseRemoteConfigLoaded(RemoteConfig* config);
    void OnFirebaseRemoteConfigUpdated(RemoteConfig* config);
    void SetAdNetworkValues(RemoteConfig* config, bool initAds);
    void InternetConnectivity(RemoteConfig* config);
    // The consent gate.
    void InitializingAds();
    // Registers the providers once and starts initialising them.
    void InitializeAds();
    engine::Routine InitializeAdEnumerator();
    void OnConsentUser(bool consentStatus, int userAge);
    int GetUserCurrentAge() { return _userAge; }
    void LoadScene();
    void LoadSceneOnAppOpenCloseOnStart();
    void CheckInternetConnectionStatus();
    void ShowInternetConnectivityPanel();

    // Appends a provider to the walk order of every show and check flow.
    void AddAdsProvider(IAdsProvider& provider);
    const std::vector<engine::Ref<IAdsProvider>>& adsProviders() const { return _adsProviders; }
    bool isAllAdsProviderAdded() const { return _isAllAdsProviderAdded; }
    engine::GameObject* internetConnectivityPanel() const {
        return _internetConnectivityPanel.get();
    }

    // ---- Show and check flows ----
    // Broadcast to every provider.
    void ShowBanner(AdCallback onComplete = {}, AdCallback onSkipped = {},
                    AdCallback onFailed = {});
    void HideBanner();
    void ShowHideBanner();
    void DestroyBanner();
    void LoadBannerAd(const IAdsProvider* adProvider);
    bool CheckBannerIsAvailable(const IAdsProvider* adProvider);
    void ShowBannerAtTop();
    void ShowBannerAtBottom();
    // Straight to the ad network provider on this object.
    void ShowRectBanner();
    void HideRectBanner();
    // The first provider with an ad ready shows it; `ironSourcePlacement` is accepted and unused.
    void ShowInterstitial(AdCallback onComplete = {}, AdCallback onSkipped = {},
                          AdCallback onFailed = {}, const std::string& ironSourcePlacement = {});
    void ShowStaticInterstitial(AdCallback onComplete = {}, AdCallback onSkipped = {},
                                AdCallback onFailed = {},
                                const std::string& ironSourcePlacement = {});
    // With nothing ready, shows the no-reward panel for NoRewardPanelSeconds.
    void ShowRewardAd(AdCallback onComplete = {}, AdCallback onSkipped = {},
                      AdCallback onFailed = {}, const std::string& ironSourcePlacement = {});
    bool CheckInterstitialIsAvailable();
    bool CheckStaticInterstitialIsAvailable();
    bool CheckRewardIsAvailable();

    // How a provider appears in log lines: its object's name and its type.
    static std::string DisplayText(const IAdsProvider& provider);

  private:
    using Check = bool (IAdsProvider::*)();
    using Show = bool (IAdsProvider::*)(AdCallback, AdCallback, AdCallback);

    // False (after "No Account Selected!" when asked to log) while no account is chosen.
    bool AccountSelected(bool logError) const;
    // The first live provider whose check says yes, or null.
    IAdsProvider* FirstAvailable(Check check) const;
    // Shows through the first available provider; false when none had an ad ready.
    bool ShowFirstAvailable(Check check, Show show, AdCallback onComplete, AdCallback onSkipped,
                            AdCallback onFailed);
    void ApplyNetworkType(RemoteConfig* config, const std::string& key, NetworkType& field) const;
    engine::Routine DestroyAfter(engine::Ref<engine::GameObject> object, double seconds);

    std::vector<engine::Ref<IAdsProvider>> _adsProviders;
    int _userAge = 0;
    bool _isAllAdsProviderAdded = false;
    bool _checkSceneIsAlreadyInLoading = false;
    engine::Ref<engine::GameObject> _internetConnectivityPanel;
    engine::Ref<engine::GameObject> _consentDialogueInstance;
    int _loadedListener = 0;
    int _updatedListener = 0;
};

}  // namespace game
