/*
 * Runs the game's advertising from one persistent object. Awake claims the singleton and
 * subscribes to the remote configuration events; a loaded notification applies the per-format
 * settings and then enters the consent gate, which leads to InitializeAds at once or later through
 * OnConsentUser. InitializeAds fills _adsProviders, the list that the show and check flows walk,
 * so until a provider is added they find nothing to show. Separately, a timer or the closing of an
 * app-open ad moves the game on from the splash scene, and whichever comes first rules out the
 * other.
 */
#include "game/ads/ads_manager.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/prefs.h"
#include "engine/reflection.h"
#include "engine/world.h"
#include "game/ads/admob_ads_provider.h"
#include "game/ads/admob_rect_banner.h"
#include "game/services/remote_config_manager.h"
#include "platform/remote_config_client.h"

// These tables pair every enumerator of the manager's nested enums with its name, so a new
// enumerator needs an entry here as well as in the header.
ENGINE_ENUM_NAMES(game::AdsManager::Account, {"GooglePlay", game::AdsManager::Account::GooglePlay},
                  {"AppStore", game::AdsManager::Account::AppStore},
                  {"Amazon", game::AdsManager::Account::Amazon},
                  {"None", game::AdsManager::Account::None});
ENGINE_ENUM_NAMES(game::AdsManager::SplashSceneSwitcher,
                  {"Enable", game::AdsManager::SplashSceneSwitcher::Enable},
                  {"Disable", game::AdsManager::SplashSceneSwitcher::Disable});
ENGINE_ENUM_NAMES(game::AdsManager::BannerPlacement,
                  {"Top", game::AdsManager::BannerPlacement::Top},
                  {"Bottom", game::AdsManager::BannerPlacement::Bottom});
ENGINE_ENUM_NAMES(game::AdsManager::BannerInitState,
                  {"AutoInitialize", game::AdsManager::BannerInitState::AutoInitialize},
                  {"ManualInitialize", game::AdsManager::BannerInitState::ManualInitialize},
                  {"Disable", game::AdsManager::BannerInitState::Disable});
ENGINE_ENUM_NAMES(game::AdsManager::BannerType,
                  {"Adaptive", game::AdsManager::BannerType::Adaptive},
                  {"Banner", game::AdsManager::BannerType::Banner});
ENGINE_ENUM_NAMES(game::AdsManager::NetworkType, {"None", game::AdsManager::NetworkType::None},
                  {"Admob", game::AdsManager::NetworkType::Admob});
ENGINE_ENUM_NAMES(game::AdsManager::UserConsent,
                  {"ShowConsent", game::AdsManager::UserConsent::ShowConsent},
                  {"None", game::AdsManager::UserConsent::None});
ENGINE_ENUM_NAMES(game::AdsManager::AdmobAdPlacements,
                  {"AppOpenPlacement", game::AdsManager::AdmobAdPlacements::AppOpenPlacement},
                  {"RewardedPlacement", game::AdsManager::AdmobAdPlacements::RewardedPlacement},
                  {"AllPlacements", game::AdsManager::AdmobAdPlacements::AllPlacements},
                  {"None", game::AdsManager::AdmobAdPlacements::None});
ENGINE_ENUM_NAMES(game::AdsManager::AdmobRectBannerPlacement,
                  {"TopLeft", game::AdsManager::AdmobRectBannerPlacement::TopLeft},
                  {"TopCenter", game::AdsManager::AdmobRectBannerPlacement::TopCenter},
                  {"TopRight", game::AdsManager::AdmobRectBannerPlacement::TopRight},
                  {"Center", game::AdsManager::AdmobRectBannerPlacement::Center},
                  {"BottomLeft", game::AdsManager::AdmobRectBannerPlacement::BottomLeft},
                  {"BottomCenter", game::AdsManager::AdmobRectBannerPlacement::BottomCenter},
                  {"BottomRight", game::AdsManager::AdmobRectBannerPlacement::BottomRight},
                  {"Custom", game::AdsManager::AdmobRectBannerPlacement::Custom});

namespace game {
namespace {

using engine::Log;

// The value of `key` when the configuration holds it.
std::optional<platform::RemoteConfigValue> RemoteValue(const platform::RemoteConfigClient* config,
                                                       const std::string& key) {
    // No client counts as a missing key, so callers need no null check of their own.
    if (!config) return std::nullopt;
    const std::vector<std::string> keys = config->Keys();
    // A binary search is only correct on ascending keys, so this relies on Keys() returning them
    // sorted; in an unsorted list a present key could look missing.
    if (!std::binary_search(keys.begin(), keys.end(), key)) return std::nullopt;
    return config->GetValue(key);
}

// For the key "banner" holding "abc", the line reads: remote value 'banner' = 'abc' is not a whole
// number; ignored.
void WarnUnreadable(const std::string& key, const platform::RemoteConfigValue& value,
                    const char* expected) {
    Log::Warning("AdsManager : remote value '" + key + "' = '" + value.StringValue() + "' is not " +
                 expected + "; ignored");
}

}  // namespace

// LoadScene and ShowInternetConnectivityPanel are also the strings given to Invoke, so renaming
// either method means changing the name in both places.
void AdsManager::Describe(engine::TypeBuilder<AdsManager>& t) {
    t.Field("admobBannerID", &AdsManager::admobBannerID)
        .Field("admobRectBannerID", &AdsManager::admobRectBannerID)
        .Field("admobInterstitialID", &AdsManager::admobInterstitialID)
        .Field("admobStaticInterstitialID", &AdsManager::admobStaticInterstitialID)
        .Field("admobRewardedID", &AdsManager::admobRewardedID)
        .Field("admobNativeID", &AdsManager::admobNativeID)
        .Field("admobAppOpenID", &AdsManager::admobAppOpenID)
        .Field("admobAdPlacement", &AdsManager::admobAdPlacement)
        .Field("admobRectBannerPlacement", &AdsManager::admobRectBannerPlacement)
        .Field("admobRectBannerCustomPosition", &AdsManager::admobRectBannerCustomPosition)
        .Field("enableAdmobTestAds", &AdsManager::enableAdmobTestAds)
        .Field("accountName", &AdsManager::accountName)
        .Field("bannerInitState", &AdsManager::bannerInitState)
        .Field("bannerPlacement", &AdsManager::bannerPlacement)
        .Field("bannerType", &AdsManager::bannerType)
        .Field("bannerNetworkType", &AdsManager::bannerNetworkType)
        .Field("interstitialNetworkType", &AdsManager::interstitialNetworkType)
        .Field("rewardedNetworkType", &AdsManager::rewardedNetworkType)
        .Field("appOpenNetworkType", &AdsManager::appOpenNetworkType)
        .Field("splashSceneSwitch", &AdsManager::splashSceneSwitch)
        .Field("splashSceneSwitchTime", &AdsManager::splashSceneSwitchTime)
        .Field("noRewardAdPanel", &AdsManager::noRewardAdPanel)
        .Field("userConsent", &AdsManager::userConsent)
        .Field("consentDialogue", &AdsManager::consentDialogue)
        .Field("privacyPolicyLink", &AdsManager::privacyPolicyLink)
        .Field("termOfUseLink", &AdsManager::termOfUseLink)
        .Field("bannerRemoteConfigId", &AdsManager::bannerRemoteConfigId)
        .Field("adaptiveBannerRemoteConfigId", &AdsManager::adaptiveBannerRemoteConfigId)
        .Field("interstitialRemoteConfigId", &AdsManager::interstitialRemoteConfigId)
        .Field("rewardRemoteConfigId", &AdsManager::rewardRemoteConfigId)
        .Field("appOpenRemoteConfigId", &AdsManager::appOpenRemoteConfigId)
        .Field("internetConnectivity", &AdsManager::internetConnectivity)
        .Field("internetConnectivityState", &AdsManager::internetConnectivityState)
        .Field("internetConnectivityPanelPrefab", &AdsManager::internetConnectivityPanelPrefab)
        .Op("LoadMainScene", &AdsManager::LoadMainScene)
        .Op("InitializingAds", &AdsManager::InitializingAds)
        .Op("InitializeAds", &AdsManager::InitializeAds)
        .Op("GetUserCurrentAge", &AdsManager::GetUserCurrentAge)
        .Op("LoadScene", &AdsManager::LoadScene)
        .Op("LoadSceneOnAppOpenCloseOnStart", &AdsManager::LoadSceneOnAppOpenCloseOnStart)
        .Op("CheckInternetConnectionStatus", &AdsManager::CheckInternetConnectionStatus)
        .Op("ShowInternetConnectivityPanel", &AdsManager::ShowInternetConnectivityPanel)
        .Op("HideBanner", &AdsManager::HideBanner)
        .Op("ShowHideBanner", &AdsManager::ShowHideBanner)
        .Op("DestroyBanner", &AdsManager::DestroyBanner)
        .Op("ShowBannerAtTop", &AdsManager::ShowBannerAtTop)
        .Op("ShowBannerAtBottom", &AdsManager::ShowBannerAtBottom)
        .Op("ShowRectBanner", &AdsManager::ShowRectBanner)
        .Op("HideRectBanner", &AdsManager::HideRectBanner)
        .Op("CheckInterstitialIsAvailable", &AdsManager::CheckInterstitialIsAvailable)
        .Op("CheckStaticInterstitialIsAvailable", &AdsManager::CheckStaticInterstitialIsAvailable)
        .Op("CheckRewardIsAvailable", &AdsManager::CheckRewardIsAvailable);
}

// ---- Creation ----

void AdsManager::Awake() {
    // A duplicate leaves before it subscribes or starts the splash timer. Its listener ids stay 0,
    // so its OnDestroy removes nothing and the first manager's subscriptions are untouched.
    if (AdsManager* first = Instance.get(); first && first != this) {
        engine::GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    engine::GameObject::DontDestroyOnLoad(&gameObject());
    // The splash timer starts here, independent of the remote configuration, so a slow or failed
    // fetch does not hold the player on the splash scene when the switch is enabled.
    LoadMainScene();
    // The handlers capture a Ref and test it on each call, so a notification that arrives after
    // this object is gone does nothing.
    const engine::Ref<AdsManager> self(this);
    _loadedListener =
        RemoteConfigManager::FirebaseRemoteConfigLoadedEvent->Add([self](RemoteConfig* config) {
            if (self) self->OnFirebaseRemoteConfigLoaded(config);
        });
    _updatedListener =
        RemoteConfigManager::FirebaseRemoteConfigUpdatedEvent->Add([self](RemoteConfig* config) {
            if (self) self->OnFirebaseRemoteConfigUpdated(config);
        });
}

void AdsManager::OnDestroy() {
    // An id of 0 means Awake never subscribed, as with a duplicate manager.
    if (_loadedListener)
        RemoteConfigManager::FirebaseRemoteConfigLoadedEvent->Remove(_loadedListener);
    if (_updatedListener) {
        RemoteConfigManager::FirebaseRemoteConfigUpdatedEvent->Remove(_updatedListener);
    }
}

void AdsManager::LoadMainScene() {
    // The flag is never cleared, so one manager starts at most one timer. It is set even when the
    // switch is disabled; enabling the switch later and calling again starts nothing.
    if (_checkSceneIsAlreadyInLoading) return;
    _checkSceneIsAlreadyInLoading = true;
    if (splashSceneSwitch == SplashSceneSwitcher::Enable)
        Invoke("LoadScene", splashSceneSwitchTime);
}

// ---- Remote values ----

void AdsManager::OnFirebaseRemoteConfigLoaded(RemoteConfig* config) {
    FirebaseRemoteConfigObject = config;
    // A null config still gets through: the network types keep their present values, the banner
    // type becomes Banner, and the consent gate runs all the same.
    SetAdNetworkValues(config, true);
    InternetConnectivity(config);
}

void AdsManager::OnFirebaseRemoteConfigUpdated(RemoteConfig* config) {
    // An update changes settings only. Passing false keeps it from entering the consent gate a
    // second time.
    SetAdNetworkValues(config, false);
    InternetConnectivity(config);
}

// Changes the field only for a value it understands. With the field at Admob, a remote 0 sets
// None, while a missing key, a 7 or the text "abc" leaves Admob in place; of these only "abc" logs
// a warning.
void AdsManager::ApplyNetworkType(RemoteConfig* config, const std::string& key,
                                  NetworkType& field) const {
    const auto value = RemoteValue(config, key);
    if (!value) return;
    const std::optional<int64_t> number = value->AsLong();
    if (!number) {
        WarnUnreadable(key, *value, "a whole number");
        return;
    }
    // Only the known networks switch a format; any other number keeps what was set.
    if (*number == static_cast<int64_t>(NetworkType::None)) field = NetworkType::None;
    // Comparing in 64 bits matters: 4294967297 cut down to 32 bits would be 1 and would wrongly
    // select Admob.
    if (*number == static_cast<int64_t>(NetworkType::Admob)) field = NetworkType::Admob;
}

void AdsManager::SetAdNetworkValues(RemoteConfig* config, bool initAds) {
    ApplyNetworkType(config, bannerRemoteConfigId, bannerNetworkType);
    ApplyNetworkType(config, interstitialRemoteConfigId, interstitialNetworkType);
    ApplyNetworkType(config, rewardRemoteConfigId, rewardedNetworkType);
    ApplyNetworkType(config, appOpenRemoteConfigId, appOpenNetworkType);

    // Unlike the network types, the banner type does not keep its earlier value. A missing key or
    // an unreadable flag gives Banner, even if the scene had chosen Adaptive.
    bool adaptive = false;
    if (const auto value = RemoteValue(config, adaptiveBannerRemoteConfigId)) {
        const std::optional<bool> flag = value->AsBoolean();
        if (!flag) WarnUnreadable(adaptiveBannerRemoteConfigId, *value, "a boolean");
        adaptive = flag.value_or(false);
    }
    bannerType = adaptive ? BannerType::Adaptive : BannerType::Banner;

    // This comes last so that providers start up with the remote values already applied.
    if (initAds) InitializingAds();
}

void AdsManager::InternetConnectivity(RemoteConfig* config) {
    // internetConnectivity holds the remote key, internetConnectivityState the resulting switch. A
    // missing or unreadable value leaves the switch as it was.
    const auto value = RemoteValue(config, internetConnectivity);
    if (!value) return;
    if (const std::optional<bool> flag = value->AsBoolean()) {
        internetConnectivityState = *flag;
    } else {
        WarnUnreadable(internetConnectivity, *value, "a boolean");
    }
}

// ---- Start of advertising ----

void AdsManager::InitializingAds() {
    isReadyToShowAppOpen = true;
    // Each pass through the gate appends another callback. When several run in a row, the first
    // one that loads the scene sets isSceneSwitchedForAppOpen, and the rest return at that check.
    OnLoadSceneOnAppOpenCloseOnStart.push_back([self = engine::Ref<AdsManager>(this)] {
        if (self) self->LoadSceneOnAppOpenCloseOnStart();
    });
    switch (userConsent) {
        case UserConsent::None:
            InitializeAds();
            break;
        case UserConsent::ShowConsent: {
            // OnConsentUser stores the 1. The default of 0 sends a player who has never consented
            // on to the dialogue.
            if (engine::Prefs::GetInt(ConsentPref, 0) >= 1) {
                InitializeAds();
                break;
            }
            // One dialogue at a time. It stays up across scene loads until it is answered:
            // after a successful fetch no further notification would bring it back. One
            // answered without storing the consent (no account) is replaced.
            if (engine::GameObject* shown = _consentDialogueInstance.get()) {
                if (shown->activeSelf()) break;
                engine::GameObject::Destroy(shown);
            }
            if (const auto prefab = consentDialogue.get()) {
                _consentDialogueInstance = prefab->Instantiate();
                engine::GameObject::DontDestroyOnLoad(_consentDialogueInstance.get());
            } else {
                Log::Error("AdsManager : no consent dialogue template; advertising waits");
            }
            break;
        }
    }
}

// Registration order is priority order for the flows that pick the first ready provider.
// Duplicates are not filtered out: a provider added twice would receive every broadcast twice.
void AdsManager::AddAdsProvider(IAdsProvider& provider) {
    _adsProviders.emplace_back(&provider);
}

void AdsManager::InitializeAds() {
    // Both the consent gate and OnConsentUser lead here, and the gate can run more than once.
    // Without this check each pass would add another provider component and start another routine.
    if (_isAllAdsProviderAdded) return;
    AddAdsProvider(*gameObject().AddComponent<AdMobAdsProvider>());
    _isAllAdsProviderAdded = true;
    StartRoutine(InitializeAdEnumerator());
}

// Starts the providers one after another with a pause after each, the last included: with two
// providers, the second starts about 3 seconds after the first.
engine::Routine AdsManager::InitializeAdEnumerator() {
    // The size is read again on each turn and access is by index, because AddAdsProvider may grow
    // the vector during a wait, which could invalidate iterators.
    for (size_t i = 0; i < _adsProviders.size(); ++i) {
        if (IAdsProvider* provider = _adsProviders[i].get()) provider->Initialize();
        co_await engine::WaitRealSeconds{ProviderInitializeIntervalSeconds};
    }
}

void AdsManager::OnConsentUser(bool consentStatus, int userAge) {
    // A refusal stores nothing and starts nothing, so the gate can ask again on a later run.
    if (!consentStatus) return;
    if (!AccountSelected(true)) return;
    engine::Prefs::SetInt(ConsentPref, 1);
    // The age lives in memory only. After a restart the stored consent skips the dialogue, and
    // GetUserCurrentAge returns 0.
    _userAge = userAge;
    InitializeAds();
}

// ---- Splash switch ----

void AdsManager::LoadScene() {
    Log::Info("Next Scene Loaded...");
    engine::World& world = engine::World::Current();
    // Index 1 is the second scene in the build settings, so at least two must be listed; with only
    // one the load is skipped, but the steps below still run.
    if (world.sceneCountInBuildSettings() > 1) world.LoadScene(1);
    // Set even if no scene was loaded; from here on, closing an app-open ad no longer triggers a
    // switch.
    isSceneSwitchedForAppOpen = true;
    // The provider component exists only after InitializeAds. If the splash timer fires while
    // consent is still pending, there is no provider yet and this step is skipped.
    if (auto* provider = gameObject().GetComponent<AdMobAdsProvider>()) {
        provider->LoadAdsPlacements();
    }
    if (const auto prefab = internetConnectivityPanelPrefab.get()) {
        // As a child of this persistent object, the panel survives scene loads too. Until this
        // line has run, ShowInternetConnectivityPanel has nothing to activate.
        _internetConnectivityPanel = prefab->Instantiate(&transform());
    }
}

void AdsManager::LoadSceneOnAppOpenCloseOnStart() {
    if (splashSceneSwitch != SplashSceneSwitcher::Enable) return;
    // Once the game scene is up, closing an app-open ad must not load it again under the player.
    if (isSceneSwitchedForAppOpen) return;
    // LoadScene does not guard against a second call, so the pending timer must go first. If the
    // ad closes after 5 seconds of a 9-second wait, the scene loads at 5 and nothing fires at 9.
    CancelInvoke("LoadScene");
    LoadScene();
}

// ---- Connectivity ----

void AdsManager::CheckInternetConnectionStatus() {
    // The connection is tested once, at the time of the call; the panel method that runs a second
    // later does not test it again.
    if (internetConnectivityState && !engine::App::Get().online()) {
        Invoke("ShowInternetConnectivityPanel", 1.0);
    }
}

void AdsManager::ShowInternetConnectivityPanel() {
    if (engine::GameObject* panel = _internetConnectivityPanel.get()) panel->SetActive(true);
}

// ---- Show and check flows ----

bool AdsManager::AccountSelected(bool logError) const {
    // None is the default, so the flows guarded by this check do nothing until an account is set.
    if (accountName != Account::None) return true;
    if (logError) Log::Error("No Account Selected!");
    return false;
}

std::string AdsManager::DisplayText(const IAdsProvider& provider) {
    return provider.gameObject().name() + " (" + provider.typeName() + ")";
}

void AdsManager::ShowBanner(AdCallback onComplete, AdCallback onSkipped, AdCallback onFailed) {
    if (!AccountSelected(true)) return;
    for (const auto& ref : _adsProviders) {
        IAdsProvider* provider = ref.get();
        if (!provider) continue;
        // The callbacks are passed as copies, not moved, because every provider in the loop needs
        // its own set; moving them would leave the second provider with empty ones.
        provider->ShowBannerAd(onComplete, onSkipped, onFailed);
        Log::Info("AdsManager : Showing Banner Ad... " + DisplayText(*provider));
    }
    // The rectangle joins in only while a marker widget is registered. HideBanner mirrors this,
    // whereas ShowHideBanner and DestroyBanner leave the rectangle alone.
    if (AdmobRectBanner::Instance) ShowRectBanner();
}

void AdsManager::HideBanner() {
    if (!AccountSelected(true)) return;
    for (const auto& ref : _adsProviders) {
        if (IAdsProvider* provider = ref.get()) provider->HideBanner();
    }
    if (AdmobRectBanner::Instance) HideRectBanner();
}

void AdsManager::ShowHideBanner() {
    if (!AccountSelected(true)) return;
    for (const auto& ref : _adsProviders) {
        if (IAdsProvider* provider = ref.get()) provider->ShowHideBanner();
    }
}

void AdsManager::DestroyBanner() {
    if (!AccountSelected(true)) return;
    for (const auto& ref : _adsProviders) {
        if (IAdsProvider* provider = ref.get()) provider->DestroyBanner();
    }
    Log::Info("Destroy Banner");
}

// The argument names the provider to leave out, typically the one asking for the others to load.
// Null leaves out none. Nothing is loaded unless bannerInitState is AutoInitialize, and no account
// check is made.
void AdsManager::LoadBannerAd(const IAdsProvider* adProvider) {
    for (const auto& ref : _adsProviders) {
        IAdsProvider* provider = ref.get();
        if (!provider) continue;
        if (provider == adProvider) {
            Log::Info("discarding the banner for  : " + DisplayText(*adProvider));
        } else if (bannerInitState == BannerInitState::AutoInitialize) {
            provider->LoadBannerAD();
        }
    }
}

// Asks the providers other than the given one, so with a single registered provider passing that
// provider yields false. Null excludes none.
bool AdsManager::CheckBannerIsAvailable(const IAdsProvider* adProvider) {
    for (const auto& ref : _adsProviders) {
        IAdsProvider* provider = ref.get();
        if (provider && provider != adProvider && provider->CheckBannerIsAvailable()) return true;
    }
    return false;
}

void AdsManager::ShowBannerAtTop() {
    // The old banner goes before the placement changes, and the new one is requested after, so a
    // provider reading bannerPlacement while showing sees the new edge. With no account chosen
    // both calls log the error and only the placement changes.
    DestroyBanner();
    bannerPlacement = BannerPlacement::Top;
    ShowBanner();
}

void AdsManager::ShowBannerAtBottom() {
    DestroyBanner();
    bannerPlacement = BannerPlacement::Bottom;
    ShowBanner();
}

void AdsManager::ShowRectBanner() {
    // Looks up the component directly instead of walking the provider list and makes no account
    // check. Before InitializeAds has added the provider, the request is lost.
    if (auto* provider = gameObject().GetComponent<AdMobAdsProvider>()) provider->ShowRectBanner();
}

void AdsManager::HideRectBanner() {
    // A rectangle widget's OnDisable also ends up here; if the manager's own object is inactive by
    // then, the provider is not called.
    if (!gameObject().activeInHierarchy()) return;
    if (auto* provider = gameObject().GetComponent<AdMobAdsProvider>()) provider->HideRectBanner();
}

// Walks in registration order and stops at the first yes. If the first provider is not ready but
// the second and third are, the second is returned and the third is never asked.
IAdsProvider* AdsManager::FirstAvailable(Check check) const {
    for (const auto& ref : _adsProviders) {
        IAdsProvider* provider = ref.get();
        if (provider && (provider->*check)()) return provider;
    }
    return nullptr;
}

// True means a provider was found and asked to show; the provider's own return value is not passed
// on. Only one provider receives the callbacks, so they can be moved. When none is ready they are
// dropped without being called.
bool AdsManager::ShowFirstAvailable(Check check, Show show, AdCallback onComplete,
                                    AdCallback onSkipped, AdCallback onFailed) {
    IAdsProvider* provider = FirstAvailable(check);
    if (!provider) return false;
    (provider->*show)(std::move(onComplete), std::move(onSkipped), std::move(onFailed));
    return true;
}

void AdsManager::ShowInterstitial(AdCallback onComplete, AdCallback onSkipped, AdCallback onFailed,
                                  const std::string& /*ironSourcePlacement*/) {
    if (!AccountSelected(true)) return;
    // The result is ignored, so with no ad ready none of the three callbacks runs. Game flow that
    // must continue afterwards needs CheckInterstitialIsAvailable first.
    ShowFirstAvailable(&IAdsProvider::CheckInterstitialIsAvailable,
                       &IAdsProvider::ShowInterstitialAd, std::move(onComplete),
                       std::move(onSkipped), std::move(onFailed));
}

void AdsManager::ShowStaticInterstitial(AdCallback onComplete, AdCallback onSkipped,
                                        AdCallback onFailed,
                                        const std::string& /*ironSourcePlacement*/) {
    if (!AccountSelected(true)) return;
    // Uses the static pair of check and show throughout; there is no fallback to an ordinary
    // interstitial.
    ShowFirstAvailable(&IAdsProvider::CheckStaticInterstitialIsAvailable,
                       &IAdsProvider::ShowStaticInterstitialAd, std::move(onComplete),
                       std::move(onSkipped), std::move(onFailed));
}

void AdsManager::ShowRewardAd(AdCallback onComplete, AdCallback onSkipped, AdCallback onFailed,
                              const std::string& /*ironSourcePlacement*/) {
    if (!AccountSelected(true)) return;
    if (ShowFirstAvailable(&IAdsProvider::CheckRewardIsAvailable, &IAdsProvider::ShowRewardedAd,
                           std::move(onComplete), std::move(onSkipped), std::move(onFailed))) {
        return;
    }
    if (const auto prefab = noRewardAdPanel.get()) {
        // The panel depends on availability alone: a provider that had an ad ready but failed to
        // show it does not bring it up. Each call makes its own panel, so two calls within 1.5
        // seconds put up two.
        StartRoutine(DestroyAfter(prefab->Instantiate(&transform()), NoRewardPanelSeconds));
    }
}

// The Ref is taken by value so that the coroutine keeps its own copy across the wait; a reference
// parameter could dangle once the caller has returned. If the object is already gone by then,
// nothing is destroyed.
engine::Routine AdsManager::DestroyAfter(engine::Ref<engine::GameObject> object, double seconds) {
    co_await engine::WaitSeconds{seconds};
    if (engine::GameObject* o = object.get()) engine::GameObject::Destroy(o);
}

bool AdsManager::CheckInterstitialIsAvailable() {
    // Passing false keeps this check quiet, so it can be polled without an account and add no
    // error lines.
    return AccountSelected(false) && FirstAvailable(&IAdsProvider::CheckInterstitialIsAvailable);
}

bool AdsManager::CheckStaticInterstitialIsAvailable() {
    return AccountSelected(false) &&
           FirstAvailable(&IAdsProvider::CheckStaticInterstitialIsAvailable);
}

bool AdsManager::CheckRewardIsAvailable() {
    // Unlike the two interstitial checks, this one logs the missing account on every call, so
    // polling it without an account fills the log.
    return AccountSelected(true) && FirstAvailable(&IAdsProvider::CheckRewardIsAvailable);
}

}  // namespace game
