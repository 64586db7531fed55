/*
 * Takes ads from the consent check to the screen for four full-screen formats and two banners.
 * Initialize leads through consent to InitializeAds, and once the SDK reports back, the manager's
 * placement setting decides which loads start. Full-screen formats share one path: LoadFullScreen
 * requests an ad, OnFullScreenAdLoaded stores it in the format's slot or schedules a retry, and a
 * show method puts it on screen until it closes or fails to open. The manager's
 * isReadyToShowAppOpen flag links the formats: full-screen shows lower it and EnableAppOpenCheck
 * raises it, so returning to the app can bring up an app-open ad.
 */
#include "game/ads/admob_ads_provider.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/hooks.h"
#include "engine/log.h"
#include "engine/reflection.h"
#include "platform/consent_form.h"
#include "platform/consent_information.h"
#include "platform/mobile_ads.h"

namespace game {
namespace {

using engine::Log;
using Format = AdMobAdsProvider::FullScreenFormat;

// How a failed load announces its reload.
struct RetryLog {
    const char* text = nullptr;  // none: nothing is logged
    engine::LogLevel level = engine::LogLevel::Info;
    bool showsDelay = false;  // the delay in seconds, else the attempt count
};

// The texts and numbers in which the four full-screen formats differ.
struct FormatInfo {
    // Passed to Invoke as a string, so it has to match a name registered in Describe exactly.
    const char* loadOperation;  // the timed reload
    const char* label;          // starts every event line
    const char* alreadyLoaded;  // none: a held ad is replaced even when ready
    const char* disposing;      // logged before a held ad is destroyed, if any
    const char* loading;
    const char* emptyList;
    const char* unexpected;
    // Both caps limit the exponent of the retry delay, not the number of retries: 4 stops the
    // growth at 16 seconds, 3 at 8 seconds.
    int errorCap;
    int unexpectedCap;
    RetryLog retryLog;
};

// The rows are found by position, so their order has to follow the enumerators of
// FullScreenFormat. A new format needs a row here, a place in the _slots array and a case in the
// switches on the format.
const FormatInfo& Info(Format format) {
    static const FormatInfo infos[] = {
        {"LoadInterstitialAD",
         "Interstitial ad",
         "Interstitial Ad already loaded and ready to show...",
         nullptr,
         "Loading interstitial ad.",
         "Interstitial ID is empty...",
         "Unexpected error: Interstitial load event fired with null ad and null error.",
         4,
         4,
         {"Interstitial ad loading after : ", engine::LogLevel::Error, false}},
        {"LoadStaticInterstitialAD",
         "Static Interstitial ad",
         "Interstitial Ad already loaded and ready to show...",
         nullptr,
         "Loading static interstitial ad.",
         "Interstitial ID is empty...",
         "Unexpected error: Static Interstitial load event fired with null ad and null error.",
         4,
         3,
         {}},
        {"LoadRewardedAD",
         "Rewarded ad",
         "Rewarded Ad already loaded and ready to show...",
         "Destroying rewarded ad.",
         "Loading rewarded ad.",
         "Rewarded ID is empty...",
         "Unexpected error: Rewarded load event fired with null ad and null error.",
         4,
         4,
         {"Rewarded ad loading after : ", engine::LogLevel::Error, true}},
        {"LoadAppOpenAD",
         "App open ad",
         nullptr,
         nullptr,
         "Loading app open ad.",
         "App Open ID is empty...",
         "Unexpected error: App open ad load event fired with  null ad and null error.",
         4,
         4,
         {"App Open ad loading after : ", engine::LogLevel::Info, false}},
    };
    return infos[static_cast<size_t>(format)];
}

std::string Paid(const std::string& label, const platform::AdValue& value) {
    return label + " paid " + std::to_string(value.value) + " " + value.currencyCode + ".";
}

// Null when there is no manager. Callers either test the result or dereference it after a gate
// such as CheckBannerToShow has returned true, which it does only with a manager present.
AdsManager* Manager() {
    return AdsManager::Instance.get();
}

}  // namespace

// The operation names matter beyond this list: Invoke finds its target by string, so
// InitializeAds, EnableAppOpenCheck, LoadBannerAD and the loadOperation of each format have to
// stay registered under the same spelling. Renaming one here without its callers would break the
// timed call.
void AdMobAdsProvider::Describe(engine::TypeBuilder<AdMobAdsProvider>& t) {
    t.Field("testBannerUnitId", &AdMobAdsProvider::testBannerUnitId)
        .Field("testRectBannerUnitId", &AdMobAdsProvider::testRectBannerUnitId)
        .Field("testInterstitialUnitId", &AdMobAdsProvider::testInterstitialUnitId)
        .Field("testRewardedUnitId", &AdMobAdsProvider::testRewardedUnitId)
        .Field("testAppOpenUnitId", &AdMobAdsProvider::testAppOpenUnitId)
        .Op("Initialize", &AdMobAdsProvider::Initialize)
        .Op("LoadBannerAD", &AdMobAdsProvider::LoadBannerAD)
        .Op("LoadInterstitialAD", &AdMobAdsProvider::LoadInterstitialAD)
        .Op("LoadRewardedAD", &AdMobAdsProvider::LoadRewardedAD)
        .Op("LoadAppOpenAD", &AdMobAdsProvider::LoadAppOpenAD)
        .Op("CheckRewardIsAvailable", &AdMobAdsProvider::CheckRewardIsAvailable)
        .Op("CheckInterstitialIsAvailable", &AdMobAdsProvider::CheckInterstitialIsAvailable)
        .Op("CheckStaticInterstitialIsAvailable",
            &AdMobAdsProvider::CheckStaticInterstitialIsAvailable)
        .Op("CheckBannerIsAvailable", &AdMobAdsProvider::CheckBannerIsAvailable)
        .Op("HideBanner", &AdMobAdsProvider::HideBanner)
        .Op("ShowHideBanner", &AdMobAdsProvider::ShowHideBanner)
        .Op("DestroyBanner", &AdMobAdsProvider::DestroyBanner)
        .Op("CheckADsInitialized", &AdMobAdsProvider::CheckADsInitialized)
        .Op("LoadAdsPlacements", &AdMobAdsProvider::LoadAdsPlacements)
        .Op("ShowRectBanner", &AdMobAdsProvider::ShowRectBanner)
        .Op("HideRectBanner", &AdMobAdsProvider::HideRectBanner)
        .Op("InitializeAds", &AdMobAdsProvider::InitializeAds)
        .Op("LoadStaticInterstitialAD", &AdMobAdsProvider::LoadStaticInterstitialAD)
        .Op("ShowAppOpenAD", &AdMobAdsProvider::ShowAppOpenAD)
        .Op("EnableAppOpenCheck", &AdMobAdsProvider::EnableAppOpenCheck);
}

// ---- Start-up ----

void AdMobAdsProvider::Initialize() {
    if (AdsManager* m = Manager(); m && m->enableAdmobTestAds) {
        Log::Info("<color=red> Test Ads Enabled for Admob</color>");
    }
    platform::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    // The answer arrives later, so the callback holds an engine::Ref and tests it before use
    // instead of relying on a raw this. The other SDK callbacks that reach back into the provider
    // do the same.
    platform::ConsentInformation::Update(parameters, [self = engine::Ref<AdMobAdsProvider>(this)](
                                                         std::optional<platform::FormError> error) {
        if (self) self->OnConsentInfoUpdated(std::move(error));
    });
}

void AdMobAdsProvider::OnConsentInfoUpdated(std::optional<platform::FormError> error) {
    if (error) {
        Log::Error("Error from OnConsentInfoUpdated Method start : " + error->message);
        // Calls InitializeAds by name three seconds later. An error from the consent form below
        // takes the same delayed route.
        Invoke("InitializeAds", 3.0);
        return;
    }
    platform::ConsentForm::LoadAndShowConsentFormIfRequired(
        [self = engine::Ref<AdMobAdsProvider>(this)](std::optional<platform::FormError> formError) {
            if (!self) return;
            if (formError) {
                Log::Error("Error From Load and Show Form Method: " + formError->message);
                self->Invoke("InitializeAds", 3.0);
                return;
            }
            // Without an error the start depends on the consent result: when ads may not be
            // requested, this path ends without initializing the SDK.
            if (platform::ConsentInformation::CanRequestAds()) self->InitializeAds();
        });
}

void AdMobAdsProvider::InitializeAds() {
    // Covers calls made after the SDK has finished starting. Two calls before that point both
    // pass, and OnInitializationComplete sorts out the second completion.
    if (_isInitialized) return;
    // The scene hook runs before the SDK is asked to start, so the next scene does not wait for
    // the ad network's answer.
    if (AdsManager* m = Manager(); m && m->StartLoadingNextScene) {
        engine::Guarded("StartLoadingNextScene", m->StartLoadingNextScene);
    }
    platform::MobileAds::SetiOSAppPauseOnBackground(true);
    // The event handlers below change slots, callbacks and retry counts without a lock, so they
    // depend on the SDK raising its events on the main thread.
    platform::MobileAds::SetRaiseAdEventsOnMainThread(true);
    platform::MobileAds::SetRequestConfiguration(platform::RequestConfiguration{});
    Log::Info("Google Mobile Ads Initializing.");
    platform::MobileAds::Initialize([self = engine::Ref<AdMobAdsProvider>(this)](
                                        std::optional<platform::InitializationStatus> status) {
        if (self) self->OnInitializationComplete(std::move(status));
    });
}

void AdMobAdsProvider::OnInitializationComplete(
    std::optional<platform::InitializationStatus> status) {
    // _isInitialized stays false here, so a later InitializeAds call can try again.
    if (!status) {
        Log::Error("Google Mobile Ads initialization failed.");
        return;
    }
    // A start-up requested twice before the first finished must not load everything twice.
    if (_isInitialized) return;
    // Set before the placement loads and also read by LoadAdsPlacements, which loads no banner
    // until this point has been reached.
    _isInitialized = true;
    Log::Info("Google Mobile Ads initialization complete.");
    AdsManager* m = Manager();
    if (!m) return;
    switch (m->admobAdPlacement) {
        case AdsManager::AdmobAdPlacements::AppOpenPlacement:
            LoadAppOpenAD();
            break;
        case AdsManager::AdmobAdPlacements::RewardedPlacement:
            LoadRewardedAD();
            break;
        // The standard banner is left out on purpose of the switch: LoadAdsPlacements loads it
        // separately. LoadRectBanner creates the rectangle view here but requests no ad for it;
        // ShowRectBanner does that.
        case AdsManager::AdmobAdPlacements::AllPlacements:
            LoadRewardedAD();
            LoadInterstitialAD();
            LoadStaticInterstitialAD();
            LoadAppOpenAD();
            LoadRectBanner();
            break;
        case AdsManager::AdmobAdPlacements::None:
            break;
        default:
            throw std::out_of_range("admobAdPlacement " +
                                    std::to_string(static_cast<int>(m->admobAdPlacement)));
    }
}

// ---- Gates ----

bool AdMobAdsProvider::CheckInterstitialToShow() const {
    // A missing manager counts as a closed gate, and the same holds for the three checks that
    // follow. That is what allows code behind a passed gate to dereference Manager() directly.
    AdsManager* m = Manager();
    return m && m->interstitialNetworkType == AdsManager::NetworkType::Admob;
}

bool AdMobAdsProvider::CheckRewardToShow() const {
    AdsManager* m = Manager();
    return m && m->rewardedNetworkType == AdsManager::NetworkType::Admob;
}

bool AdMobAdsProvider::CheckAppOpenToShow() const {
    AdsManager* m = Manager();
    return m && m->appOpenNetworkType == AdsManager::NetworkType::Admob;
}

bool AdMobAdsProvider::CheckBannerToShow() const {
    AdsManager* m = Manager();
    return m && m->bannerNetworkType == AdsManager::NetworkType::Admob;
}

// Both interstitial formats follow the same network setting, so they are switched to another
// network together.
bool AdMobAdsProvider::FormatGate(Format format) const {
    switch (format) {
        case Format::Interstitial:
        case Format::StaticInterstitial:
            return CheckInterstitialToShow();
        case Format::Rewarded:
            return CheckRewardToShow();
        case Format::AppOpen:
            return CheckAppOpenToShow();
    }
    // Reached only with a value outside the enumerators, which is then treated as a closed gate.
    return false;
}

// Holding an ad is not enough: the SDK object also has to say that it can still be shown. An empty
// slot gives false without a call on the null pointer.
bool AdMobAdsProvider::IsReady(Format format) {
    const Slot& slot = SlotOf(format);
    return slot.ad && slot.ad->CanShowAd();
}

void AdMobAdsProvider::SetReadyToShowAppOpen(bool ready) const {
    if (AdsManager* m = Manager()) m->isReadyToShowAppOpen = ready;
}

// ---- Full-screen loads ----

void AdMobAdsProvider::LoadInterstitialAD() {
    LoadFullScreen(Format::Interstitial);
}

void AdMobAdsProvider::LoadStaticInterstitialAD() {
    LoadFullScreen(Format::StaticInterstitial);
}

void AdMobAdsProvider::LoadRewardedAD() {
    LoadFullScreen(Format::Rewarded);
}

void AdMobAdsProvider::LoadAppOpenAD() {
    LoadFullScreen(Format::AppOpen);
}

// Clears the slot, picks the ad unit and sends the request; the result comes back through
// OnFullScreenAdLoaded. It serves first loads, timed retries and reloads after a show, so it has
// to cope with a slot that is empty, ready or still on screen.
void AdMobAdsProvider::LoadFullScreen(Format format) {
    if (!FormatGate(format)) return;
    // Dereferencing is valid because FormatGate has just returned true, which requires a manager.
    AdsManager& m = *Manager();
    const FormatInfo& info = Info(format);
    Slot& slot = SlotOf(format);
    // Makes repeated load calls cheap: a ready ad is kept and no request goes out. App open has no
    // alreadyLoaded text, so it skips this test and goes on to replace its ad.
    if (info.alreadyLoaded && IsReady(format)) {
        Log::Info(info.alreadyLoaded);
        return;
    }
    if (slot.ad) {
        if (info.disposing) Log::Info(info.disposing);
        // An ad still on screen is only let go: destroying it would take it off the screen
        // under the player and lose its close.
        if (slot.ad != slot.onScreen) slot.ad->Destroy();
        // Drops the slot's own reference. If the ad is on screen, slot.onScreen still owns it
        // until its close or failure event arrives.
        slot.ad.reset();
    }
    Log::Info(info.loading);

    const std::vector<std::string>* ids = nullptr;
    // Formats other than app open use the first identifier in their list; app open replaces this
    // with its rotating index.
    size_t entry = 0;
    const std::string* testUnit = nullptr;
    switch (format) {
        case Format::Interstitial:
            ids = &m.admobInterstitialID;
            testUnit = &testInterstitialUnitId;
            break;
        case Format::StaticInterstitial:
            ids = &m.admobStaticInterstitialID;
            // Both interstitial formats share one test unit, although their live identifiers come
            // from separate lists.
            testUnit = &testInterstitialUnitId;
            break;
        case Format::Rewarded:
            ids = &m.admobRewardedID;
            testUnit = &testRewardedUnitId;
            break;
        case Format::AppOpen:
            ids = &m.admobAppOpenID;
            testUnit = &testAppOpenUnitId;
            // The list may have shrunk since the index was advanced.
            if (static_cast<size_t>(_appOpenTierIndex) >= ids->size()) _appOpenTierIndex = 0;
            entry = static_cast<size_t>(_appOpenTierIndex);
            break;
    }
    // This test comes before the choice of unit, so an empty list stops the load even when test
    // ads are on. It also protects the index below: with no entries, even position 0 would be out
    // of range.
    if (ids->empty()) {
        Log::Info(info.emptyList);
        return;
    }
    const std::string& adUnitId = m.enableAdmobTestAds ? *testUnit : (*ids)[entry];
    // The type requested here has to agree with the cast in the matching show method, because the
    // slot stores the ad as a plain FullScreenAd.
    switch (format) {
        case Format::Interstitial:
        case Format::StaticInterstitial:
            RequestFullScreen<platform::InterstitialAd>(format, adUnitId);
            break;
        case Format::Rewarded:
            RequestFullScreen<platform::RewardedAd>(format, adUnitId);
            break;
        case Format::AppOpen:
            RequestFullScreen<platform::AppOpenAd>(format, adUnitId);
            break;
    }
}

// The concrete type is needed for the static Load call and its callback signature. After that the
// pointer converts to the shared FullScreenAd base, so one completion handler can serve the three
// SDK types.
template <class Ad>
void AdMobAdsProvider::RequestFullScreen(Format format, const std::string& adUnitId) {
    Ad::Load(adUnitId, CreateAdRequest(),
             [self = engine::Ref<AdMobAdsProvider>(this), format](
                 std::shared_ptr<Ad> ad, std::optional<platform::LoadAdError> error) {
                 if (self) self->OnFullScreenAdLoaded(format, std::move(ad), std::move(error));
             });
}

// Handles the end of a load, good or bad. On failure the slot's held ad is left as it is and a
// timed retry is scheduled; on success the new ad takes the slot and gets its event handlers.
void AdMobAdsProvider::OnFullScreenAdLoaded(Format format,
                                            std::shared_ptr<platform::FullScreenAd> ad,
                                            std::optional<platform::LoadAdError> error) {
    const FormatInfo& info = Info(format);
    Slot& slot = SlotOf(format);
    // Covers three outcomes: an error alone, an error together with an ad, and neither of the two.
    // The last counts as a failure with its own message and cap.
    if (error || !ad) {
        if (ad) ad->Destroy();  // an ad that came with an error is not used
        int cap = info.errorCap;
        if (error) {
            Log::Error(std::string(info.label) +
                       " failed to load an ad with error : " + error->ToString());
        } else {
            Log::Error(info.unexpected);
            cap = info.unexpectedCap;
        }
        const int attempt = ++slot.retryAttempt;
        // The count is raised before use, so the first failure waits 1 << 1 = 2 seconds. With a
        // cap of 4 the delays run 2, 4, 8, 16 and then stay at 16; static interstitial uses a cap
        // of 3 when no error was given and so stops at 8.
        const int delay = 1 << std::min(cap, attempt);
        Invoke(info.loadOperation, delay);
        // The number in the message depends on the format. On a third failure in a row,
        // interstitial logs the attempt, 3, while rewarded logs the delay, 8. Static interstitial
        // has no text and logs nothing here.
        if (info.retryLog.text) {
            Log::Write(
                info.retryLog.level,
                info.retryLog.text + std::to_string(info.retryLog.showsDelay ? delay : attempt));
        }
        return;
    }

    Log::Info(std::string(info.label) +
              " loaded with response : " + ad->GetResponseInfo().ToString());
    // Overlapping loads: the earlier ad is replaced, and destroyed unless it is on screen.
    if (slot.ad && slot.ad != ad && slot.ad != slot.onScreen) slot.ad->Destroy();
    slot.ad = ad;
    RegisterFullScreenEventHandlers(format, *ad);
    if (format != Format::AppOpen) {
        slot.retryAttempt = 0;
        return;
    }

    // The attempt count of app open is never reset; the tiers rotate on each success.
    AdsManager* m = Manager();
    // With three identifiers, successful loads move the index 0, 1, 2 and back to 0. A failure
    // leaves it alone, so the retry asks for the same tier. Without a manager the size counts as 0
    // and the index returns to 0.
    if (++_appOpenTierIndex >= static_cast<int>(m ? m->admobAppOpenID.size() : 0)) {
        _appOpenTierIndex = 0;
    }
    if (!m) return;
    if (!_showAppOpenOnFirstOpen && !m->isSceneSwitchedForAppOpen) {
        // Set before the show because ShowAppOpenAD may start another load instead, whose
        // completion comes back through this function. With the flag already up, that completion
        // does not attempt a second first-open show.
        _showAppOpenOnFirstOpen = true;
        ShowAppOpenAD();
    } else {
        // The first-open show has been used or the scene has already switched, so the waiting
        // scene actions are dropped without being run.
        m->OnLoadSceneOnAppOpenCloseOnStart.clear();
    }
}

// ---- Full-screen events ----

void AdMobAdsProvider::RegisterFullScreenEventHandlers(Format format, platform::FullScreenAd& ad) {
    const std::string label = Info(format).label;
    const engine::Ref<AdMobAdsProvider> self(this);
    ad.onAdPaid = [label](platform::AdValue value) { Log::Info(Paid(label, value)); };
    ad.onAdImpressionRecorded = [label] { Log::Info(label + " recorded an impression."); };
    ad.onAdClicked = [label] { Log::Info(label + " was clicked."); };
    ad.onAdFullScreenContentOpened = [label] { Log::Info(label + " full screen content opened."); };
    ad.onAdFullScreenContentClosed = [self, format] {
        if (self) self->OnFullScreenClosed(format);
    };
    ad.onAdFullScreenContentFailed = [self, format](platform::AdError error) {
        if (self) self->OnFullScreenFailedToOpen(format, error);
    };
}

void AdMobAdsProvider::OnFullScreenClosed(Format format) {
    const std::string label = Info(format).label;
    // Released before anything below can start a load. LoadAppOpenAD then finds that the held ad
    // is no longer on screen and destroys it instead of merely letting go of it.
    SlotOf(format).onScreen.reset();
    Log::Info(label + " full screen content closed.");
    switch (format) {
        case Format::Interstitial:
        case Format::StaticInterstitial: {
            // The callbacks are moved out and cleared before the notification. A callback that
            // starts another interstitial can then store its own set without having it wiped on
            // return, and a repeated close event finds nothing left to call.
            const AdCallback onComplete = std::exchange(_onCompleteInterstitialAdCallBack, {});
            _onFailedInterstitialAdCallBack = {};
            _onSkippedInterstitialAdCallBack = {};
            NotifyAdCallback(onComplete, format == Format::Interstitial
                                             ? "Interstitial Shown"
                                             : "Static Interstitial Shown");
            // Waits one second before app-open ads are allowed again, so a focus event that comes
            // right after the close does not bring one up.
            Invoke("EnableAppOpenCheck", 1.0);
            break;
        }
        case Format::Rewarded:
            break;
        case Format::AppOpen: {
            Invoke("EnableAppOpenCheck", 1.0);
            if (AdsManager* m = Manager()) {
                // Taking the list out first makes the actions run once per registration. It also
                // keeps the loop valid if an action adds to the manager's list while it is being
                // walked; empty entries are skipped.
                const auto hook = std::exchange(m->OnLoadSceneOnAppOpenCloseOnStart, {});
                for (const auto& action : hook) {
                    if (action) engine::Guarded("OnLoadSceneOnAppOpenCloseOnStart", action);
                }
            }
            // Comes after the scene actions and replaces the ad that was just shown, so the next
            // return to the app can have one waiting.
            LoadAppOpenAD();
            break;
        }
    }
}

// Releases the ad in the same way as a close. Just the two interstitial formats have stored
// callbacks to settle; rewarded and app open stop after the log line.
void AdMobAdsProvider::OnFullScreenFailedToOpen(Format format, const platform::AdError& error) {
    SlotOf(format).onScreen.reset();
    Log::Error(std::string(Info(format).label) +
               " failed to open full screen content with error : " + error.ToString());
    if (format != Format::Interstitial && format != Format::StaticInterstitial) return;
    // Mirrors the close path: the stored set is emptied first, then the failure callback alone is
    // notified.
    const AdCallback onFailed = std::exchange(_onFailedInterstitialAdCallBack, {});
    _onCompleteInterstitialAdCallBack = {};
    _onSkippedInterstitialAdCallBack = {};
    NotifyAdCallback(onFailed, format == Format::Interstitial
                                   ? "Interstitial Failed To Show"
                                   : "Static Interstitial Failed To Show");
}

// ---- Full-screen shows ----

bool AdMobAdsProvider::ShowInterstitialAd(AdCallback onComplete, AdCallback onSkipped,
                                          AdCallback onFailed) {
    if (!CheckInterstitialToShow()) return false;
    if (ShowInterstitialFormat(Format::Interstitial, std::move(onComplete), std::move(onSkipped),
                               std::move(onFailed))) {
        return true;
    }
    // Starts a load so that a later attempt may succeed. This request's callbacks are dropped
    // uncalled, so the false return is what tells the caller that no ad was shown.
    LoadInterstitialAD();
    return false;
}

bool AdMobAdsProvider::ShowStaticInterstitialAd(AdCallback onComplete, AdCallback onSkipped,
                                                AdCallback onFailed) {
    if (!CheckInterstitialToShow()) return false;
    // Unlike ShowInterstitialAd, a false result here starts no load. Static interstitials are
    // requested by start-up, by EnableAppOpenCheck and by their own retries.
    return ShowInterstitialFormat(Format::StaticInterstitial, std::move(onComplete),
                                  std::move(onSkipped), std::move(onFailed));
}

// Shared by both interstitial formats. Everything the close and failure events read is set before
// Show, so an event that arrives at once finds the right callbacks and the right on-screen ad.
bool AdMobAdsProvider::ShowInterstitialFormat(Format format, AdCallback onComplete,
                                              AdCallback onSkipped, AdCallback onFailed) {
    // Tested before the callbacks are stored, so a refused show does not overwrite those of an
    // interstitial already on screen.
    if (!IsReady(format)) return false;
    _onCompleteInterstitialAdCallBack = std::move(onComplete);
    _onSkippedInterstitialAdCallBack = std::move(onSkipped);
    _onFailedInterstitialAdCallBack = std::move(onFailed);
    SetReadyToShowAppOpen(false);
    Log::Info(format == Format::Interstitial ? "Showing Interstitial AD"
                                             : "Showing Static Interstitial AD");
    Slot& slot = SlotOf(format);
    // A second owner next to slot.ad. A load that replaces slot.ad during the show neither
    // destroys this ad nor loses its events.
    slot.onScreen = slot.ad;
    // An unchecked cast: it holds because LoadFullScreen requests an InterstitialAd for both of
    // these formats. OnFullScreenAdLoaded accepts the base type, so whoever calls it directly has
    // to keep to the same pairing.
    std::static_pointer_cast<platform::InterstitialAd>(slot.ad)->Show();
    return true;
}

bool AdMobAdsProvider::ShowRewardedAd(AdCallback onComplete, AdCallback /*onSkipped*/,
                                      AdCallback /*onFailed*/) {
    if (!CheckRewardToShow()) return false;
    if (!IsReady(Format::Rewarded)) {
        Log::Error("Rewarded ad is not ready yet.");
        LoadRewardedAD();
        return false;
    }
    // Lowered before the show so that OnApplicationFocus does not put an app-open ad over the
    // rewarded one.
    SetReadyToShowAppOpen(false);
    Slot& slot = SlotOf(Format::Rewarded);
    slot.onScreen = slot.ad;
    std::static_pointer_cast<platform::RewardedAd>(slot.ad)->Show(
        [self = engine::Ref<AdMobAdsProvider>(this),
         onComplete = std::move(onComplete)](platform::Reward) {
            NotifyAdCallback(onComplete, "Rewarded Completed");
            if (self) self->Invoke("EnableAppOpenCheck", 2.0);
        });
    return true;
}

// The three availability checks combine the network gate with readiness, so an ad that is loaded
// counts as unavailable once the manager has switched that format to another network.
bool AdMobAdsProvider::CheckRewardIsAvailable() {
    return CheckRewardToShow() && IsReady(Format::Rewarded);
}

bool AdMobAdsProvider::CheckInterstitialIsAvailable() {
    return CheckInterstitialToShow() && IsReady(Format::Interstitial);
}

bool AdMobAdsProvider::CheckStaticInterstitialIsAvailable() {
    return CheckInterstitialToShow() && IsReady(Format::StaticInterstitial);
}

// ---- App open ----

void AdMobAdsProvider::ShowAppOpenAD() {
    if (!CheckAppOpenToShow()) return;
    AdsManager& m = *Manager();
    // Needs both permission and a ready ad. If either is missing, the call turns into a load
    // request.
    if (m.isReadyToShowAppOpen && IsReady(Format::AppOpen)) {
        // Lowered before Show, so a focus event during the ad cannot start a second one. The close
        // event schedules EnableAppOpenCheck, which raises it again.
        m.isReadyToShowAppOpen = false;
        Log::Info("Showing App Open AD");
        // Clears the banner before the ad appears. EnableAppOpenCheck asks the manager for it
        // again afterwards when AllPlacements is set.
        m.HideBanner();
        Slot& slot = SlotOf(Format::AppOpen);
        slot.onScreen = slot.ad;
        std::static_pointer_cast<platform::AppOpenAd>(slot.ad)->Show();
        return;
    }
    LoadAppOpenAD();
    Log::Error("App open ad is not ready yet.");
}

// Runs by timer after an interstitial or app-open ad closes or a reward is earned. It permits
// app-open ads again and, under AllPlacements, brings back the banner and refills the other
// formats; those with a ready ad return early from LoadFullScreen.
void AdMobAdsProvider::EnableAppOpenCheck() {
    Log::Info("MY LOG: Activating App Open Check");
    AdsManager* m = Manager();
    if (!m) return;
    m->isReadyToShowAppOpen = true;
    if (m->admobAdPlacement != AdsManager::AdmobAdPlacements::AllPlacements) return;
    m->ShowBanner({}, {}, {});
    LoadRewardedAD();
    LoadInterstitialAD();
    LoadStaticInterstitialAD();
}

void AdMobAdsProvider::OnApplicationFocus(bool hasFocus) {
    AdsManager* m = Manager();
    // The flag is down while a full-screen show is in progress, so regaining focus from the ad
    // itself does not trigger an app-open ad.
    if (hasFocus && m && m->isReadyToShowAppOpen) ShowAppOpenAD();
}

// ---- Standard banner ----

void AdMobAdsProvider::LoadBannerAD() {
    if (!CheckBannerToShow()) return;
    const AdsManager& m = *Manager();
    const std::string& adUnitId = m.enableAdmobTestAds ? testBannerUnitId : m.admobBannerID;
    platform::AdSize size;
    switch (m.bannerType) {
        case AdsManager::BannerType::Adaptive:
            size =
                platform::AdSize::CurrentOrientationAnchoredAdaptive(platform::AdSize::FullWidth);
            break;
        case AdsManager::BannerType::Banner:
            size = platform::AdSize::Banner;
            break;
        default:
            throw std::out_of_range("bannerType " + std::to_string(static_cast<int>(m.bannerType)));
    }
    platform::AdPosition position;
    switch (m.bannerPlacement) {
        case AdsManager::BannerPlacement::Top:
            position = platform::AdPosition::Top;
            break;
        case AdsManager::BannerPlacement::Bottom:
            position = platform::AdPosition::Bottom;
            break;
        default:
            throw std::out_of_range("bannerPlacement " +
                                    std::to_string(static_cast<int>(m.bannerPlacement)));
    }
    if (_bannerView) _bannerView->Destroy();
    _bannerView = platform::BannerView::Create(adUnitId, size, position);
    // Handlers go on before LoadAd, so neither the loaded nor the failed event can be missed.
    RegisterBannerEventHandlers();
    Log::Info("Loading banner ad.");
    _bannerView->LoadAd(CreateAdRequest());
}

// Logging shared by the standard and the rectangle banner. Both write the same "Banner view" text,
// so these log lines do not tell which banner an event belongs to.
void AdMobAdsProvider::RegisterBannerViewLogs(platform::BannerView& view) {
    view.onAdPaid = [](platform::AdValue value) { Log::Info(Paid("Banner view", value)); };
    view.onAdImpressionRecorded = [] { Log::Info("Banner view recorded an impression."); };
    view.onAdClicked = [] { Log::Info("Banner view was clicked."); };
    view.onAdFullScreenContentOpened = [] { Log::Info("Banner view full screen content opened."); };
    view.onAdFullScreenContentClosed = [] { Log::Info("Banner view full screen content closed."); };
}

void AdMobAdsProvider::RegisterBannerEventHandlers() {
    platform::BannerView& view = *_bannerView;
    RegisterBannerViewLogs(view);
    const engine::Ref<AdMobAdsProvider> self(this);
    view.onBannerAdLoaded = [self] {
        // Goes through the member and not the captured view, and tests it because DestroyBanner
        // may have reset it before the event arrived.
        if (!self || !self->_bannerView) return;
        Log::Info("Banner view loaded an ad with response : " +
                  self->_bannerView->GetResponseInfo().ToString());
        const AdsManager* m = Manager();
        if (m && m->bannerInitState == AdsManager::BannerInitState::ManualInitialize) {
            Log::Info("Hide Banner on load for manual initialization...");
            // Under ManualInitialize the banner is loaded but kept out of sight until ShowBannerAd
            // or ShowHideBanner shows it.
            self->_bannerView->Hide();
        }
        self->_isBannerLoaded = true;
        self->_bannerRetryAttempt = 5;
    };
    view.onBannerAdLoadFailed = [self](platform::LoadAdError error) {
        if (!self) return;
        Log::Error("Banner view failed to load an ad with error : " + error.ToString());
        const int delay = self->_bannerRetryAttempt;
        self->Invoke("LoadBannerAD", delay);
        Log::Error("Banner view loading after : " + std::to_string(delay) + " seconds");
        // Here the member holds the next delay in seconds, not a count. Starting from 5, repeated
        // failures wait 5, 10, 20, 40 and then 60 seconds, since doubling 40 to 80 is cut to 60; a
        // successful load sets it back to 5.
        self->_bannerRetryAttempt = std::min(delay * 2, 60);
    };
}

bool AdMobAdsProvider::ShowBannerAd(AdCallback /*onComplete*/, AdCallback /*onSkipped*/,
                                    AdCallback /*onFailed*/) {
    if (!CheckBannerToShow()) return false;
    // Existence of the view is enough for a true result, even if its ad has not arrived yet.
    // CheckBannerIsAvailable is the stricter test, as it waits for the loaded event.
    if (_bannerView) {
        Log::Info("Showing banner Ad now ....");
        _bannerView->Show();
        return true;
    }
    Log::Info("Banner Ad is not loaded now loading...");
    LoadBannerAD();
    return false;
}

void AdMobAdsProvider::HideBanner() {
    if (CheckBannerToShow() && _bannerView) _bannerView->Hide();
}

void AdMobAdsProvider::ShowHideBanner() {
    if (CheckBannerToShow() && _bannerView) _bannerView->Show();
}

void AdMobAdsProvider::DestroyBanner() {
    if (!CheckBannerToShow()) return;
    // Cleared together with the view, so CheckBannerIsAvailable reports false until a new banner
    // has loaded.
    _isBannerLoaded = false;
    if (_bannerView) _bannerView->Destroy();
    _bannerView.reset();
    Log::Info("Banner is destroyed");
}

bool AdMobAdsProvider::CheckBannerIsAvailable() {
    return CheckBannerToShow() && _isBannerLoaded;
}

void AdMobAdsProvider::LoadAdsPlacements() {
    const AdsManager* m = Manager();
    // The standard banner loads here only after the SDK has started, with AllPlacements chosen and
    // the banner not disabled. LoadBannerAD then applies the network gate on top.
    if (_isInitialized && m &&
        m->admobAdPlacement == AdsManager::AdmobAdPlacements::AllPlacements &&
        m->bannerInitState != AdsManager::BannerInitState::Disable) {
        LoadBannerAD();
    }
}

// ---- Rectangle banner ----

void AdMobAdsProvider::LoadRectBanner() {
    const AdsManager* m = Manager();
    if (!m) return;
    // With test ads on, an empty identifier is accepted because the test unit takes its place
    // below.
    if (m->admobRectBannerID.empty() && !m->enableAdmobTestAds) {
        Log::Info("Rect Banner ID is empty");
        return;
    }
    Log::Info("Creating Rect banner view");
    if (_rectBannerView) {
        Log::Info("Destroying Rect banner view.");
        _rectBannerView->Destroy();
        _rectBannerView.reset();
    }
    const std::string& adUnitId =
        m->enableAdmobTestAds ? testRectBannerUnitId : m->admobRectBannerID;
    const platform::AdSize size = platform::AdSize::MediumRectangle;
    using Placement = AdsManager::AdmobRectBannerPlacement;
    using platform::AdPosition;
    switch (m->admobRectBannerPlacement) {
        case Placement::TopLeft:
            _rectBannerView = platform::BannerView::Create(adUnitId, size, AdPosition::TopLeft);
            break;
        case Placement::TopCenter:
            _rectBannerView = platform::BannerView::Create(adUnitId, size, AdPosition::Top);
            break;
        case Placement::TopRight:
            _rectBannerView = platform::BannerView::Create(adUnitId, size, AdPosition::TopRight);
            break;
        case Placement::Center:
            _rectBannerView = platform::BannerView::Create(adUnitId, size, AdPosition::Center);
            break;
        case Placement::BottomLeft:
            _rectBannerView = platform::BannerView::Create(adUnitId, size, AdPosition::BottomLeft);
            break;
        case Placement::BottomCenter:
            _rectBannerView = platform::BannerView::Create(adUnitId, size, AdPosition::Bottom);
            break;
        case Placement::BottomRight:
            _rectBannerView = platform::BannerView::Create(adUnitId, size, AdPosition::BottomRight);
            break;
        case Placement::Custom:
            // Truncated toward zero, as the SDK takes whole pixels.
            _rectBannerView = platform::BannerView::Create(
                adUnitId, size, static_cast<int>(m->admobRectBannerCustomPosition.x),
                static_cast<int>(m->admobRectBannerCustomPosition.y));
            break;
        default:
            Log::Info("No ad view found");
            // The old view is already gone at this point, so an unknown placement leaves no
            // rectangle banner. Returning here also keeps the handler registration from
            // dereferencing a null view.
            return;
    }
    RegisterRectBannerEventHandlers();
}

void AdMobAdsProvider::RegisterRectBannerEventHandlers() {
    platform::BannerView& view = *_rectBannerView;
    RegisterBannerViewLogs(view);
    const engine::Ref<AdMobAdsProvider> self(this);
    view.onBannerAdLoaded = [self] {
        if (!self || !self->_rectBannerView) return;
        Log::Info("Banner view loaded an ad with response : " +
                  self->_rectBannerView->GetResponseInfo().ToString());
        self->_rectBannerLoaded = true;
    };
    // A failure is logged without a timed retry. _rectBannerLoaded is not set by it, so after a
    // failed first load the next ShowRectBanner call sends a new request.
    view.onBannerAdLoadFailed = [](platform::LoadAdError error) {
        Log::Error("Banner view failed to load an ad with error : " + error.ToString());
    };
}

void AdMobAdsProvider::ShowRectBanner() {
    // The loaded flag, not the view, decides between showing and loading. The view is tested
    // separately in both branches because LoadRectBanner may have returned without creating one.
    if (_rectBannerLoaded) {
        Log::Info("Showing Loaded Rect banner ad.");
        if (_rectBannerView) {
            _rectBannerView->Show();
        } else {
            Log::Info("Rect banner view is missing; nothing to show.");
        }
        return;
    }
    Log::Info("Loading Rect banner ad.");
    if (_rectBannerView) _rectBannerView->LoadAd(CreateAdRequest());
}

void AdMobAdsProvider::HideRectBanner() {
    if (_rectBannerView) _rectBannerView->Hide();
}

}  // namespace game
