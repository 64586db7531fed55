/*
 * Adapts the ad provider interface to the cross-promotion manager. Requests look up the shared
 * manager at call time and pass the work on; the provider keeps no state of its own. Loading and
 * re-showing a banner both go through the show request, and destroying one goes through hiding it.
 * Apart from Initialize, forwarded requests treat a missing manager as nothing to show or do.
 */
#include "game/crosspromo/cross_promotion_ads_provider.h"

#include <stdexcept>

#include "engine/log.h"
#include "engine/reflection.h"
#include "game/crosspromo/cross_promotion_manager.h"

namespace game {

void CrossPromotionAdsProvider::Describe(engine::TypeBuilder<CrossPromotionAdsProvider>& t) {
    t.Op("Initialize", &CrossPromotionAdsProvider::Initialize)
        .Op("LoadBannerAD", &CrossPromotionAdsProvider::LoadBannerAD)
        .Op("CheckInterstitialIsAvailable",
            &CrossPromotionAdsProvider::CheckInterstitialIsAvailable)
        .Op("CheckBannerIsAvailable", &CrossPromotionAdsProvider::CheckBannerIsAvailable)
        .Op("HideBanner", &CrossPromotionAdsProvider::HideBanner)
        .Op("ShowHideBanner", &CrossPromotionAdsProvider::ShowHideBanner)
        .Op("DestroyBanner", &CrossPromotionAdsProvider::DestroyBanner);
}

CrossPromotionManager* CrossPromotionAdsProvider::Manager() {
    // Looked up for each request instead of stored, so no pointer outlives the manager.
    return CrossPromotionManager::Instance.get();
}

void CrossPromotionAdsProvider::Initialize() {
    CrossPromotionManager* manager = Manager();
    if (!manager) throw std::logic_error("CrossPromotionAdsProvider: no CrossPromotionManager");
    manager->Initialize();
}

// The callbacks are dropped: the caller learns the outcome of a banner request only from the
// returned value.
bool CrossPromotionAdsProvider::ShowBannerAd(AdCallback, AdCallback, AdCallback) {
    CrossPromotionManager* manager = Manager();
    return manager && manager->ShowCrossPromotionBannerAD();
}

bool CrossPromotionAdsProvider::ShowInterstitialAd(AdCallback onComplete, AdCallback onSkipped,
                                                   AdCallback onFailed) {
    CrossPromotionManager* manager = Manager();
    // The manager test comes first, so without a manager the callbacks are not passed on and none
    // is called; the false result is the only answer.
    return manager && manager->ShowCrossPromotionInterstitialAD(
                          std::move(onComplete), std::move(onSkipped), std::move(onFailed));
}

bool CrossPromotionAdsProvider::ShowStaticInterstitialAd(AdCallback, AdCallback, AdCallback) {
    throw std::logic_error("CrossPromotionAdsProvider: static interstitial is not implemented");
}

// Even asking throws instead of answering false, so a caller must not probe this provider for the
// static format.
bool CrossPromotionAdsProvider::CheckStaticInterstitialIsAvailable() {
    throw std::logic_error("CrossPromotionAdsProvider: static interstitial is not implemented");
}

bool CrossPromotionAdsProvider::ShowRewardedAd(AdCallback, AdCallback, AdCallback) {
    engine::Log::Info("This is the log from cross promotion reward call.");
    // None of the callbacks runs; false alone tells the caller that no ad was shown.
    return false;
}

void CrossPromotionAdsProvider::LoadBannerAD() {
    // There is no separate load step, so a load request can put the banner on screen at once. The
    // result is discarded.
    ShowBannerAd({}, {}, {});
}

void CrossPromotionAdsProvider::ShowHideBanner() {
    ShowBannerAd({}, {}, {});
}

bool CrossPromotionAdsProvider::CheckInterstitialIsAvailable() {
    CrossPromotionManager* manager = Manager();
    return manager && manager->IsCrossPromotionInterstitialIsLoaded();
}

bool CrossPromotionAdsProvider::CheckBannerIsAvailable() {
    CrossPromotionManager* manager = Manager();
    return manager && manager->IsCrossPromotionBannerIsLoaded();
}

void CrossPromotionAdsProvider::HideBanner() {
    if (CrossPromotionManager* manager = Manager()) manager->HideCrossPromotionBanner();
}

void CrossPromotionAdsProvider::DestroyBanner() {
    // Nothing is released here; a later show makes the same manager call as after a hide.
    HideBanner();
}

}  // namespace game
