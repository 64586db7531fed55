/*
 * Ties the rectangle banner to a component's enabled state: enabling registers the component and
 * shows the banner, disabling hides it and clears the registration.
 */
#include "game/ads/admob_rect_banner.h"

#include "engine/reflection.h"
#include "game/ads/ads_manager.h"

namespace game {

void AdmobRectBanner::Describe(engine::TypeBuilder<AdmobRectBanner>& t) {
    t.Op("ShowRectBanner", &AdmobRectBanner::ShowRectBanner)
        .Op("HideRectBanner", &AdmobRectBanner::HideRectBanner);
}

void AdmobRectBanner::OnEnable() {
    Instance = this;
    ShowRectBanner();
}

void AdmobRectBanner::OnDisable() {
    HideRectBanner();
    Instance.reset();
}

void AdmobRectBanner::ShowRectBanner() {
    // Without a live manager the request is dropped, not queued.
    if (AdsManager* manager = AdsManager::Instance.get()) manager->ShowRectBanner();
}

void AdmobRectBanner::HideRectBanner() {
    if (AdsManager* manager = AdsManager::Instance.get()) manager->HideRectBanner();
}

}  // namespace game
