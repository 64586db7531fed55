#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "ads_test_support.h"
#include "engine/game_object.h"
#include "game/ads/admob_ads_provider.h"
#include "game/ads/ads_manager.h"
#include "platform/ad_network.h"

namespace game::testing {

// An ad manager that only holds the settings (its own hooks stay out of these tests) and a
// provider on an object of its own.
class AdMobProviderTest : public AdsWorldTest {
  protected:
    void SetUp() override {
        AdsWorldTest::SetUp();
        engine::GameObject* host = engine::GameObject::Create("AdsManager");
        host->SetActive(false);
        manager_ = host->AddComponent<AdsManager>();
        AdsManager::Instance = manager_;
        provider_ = engine::GameObject::Create("AdMob")->AddComponent<AdMobAdsProvider>();
    }

    AdsManager& manager() { return *manager_; }
    AdMobAdsProvider& provider() { return *provider_; }

    std::optional<platform::AdNetwork::BannerState> BannerStateOf(
        const std::shared_ptr<platform::BannerView>& view) {
        if (!view) return std::nullopt;
        for (const auto& state : network().bannerViews()) {
            if (state.id == view->id()) return state;
        }
        return std::nullopt;
    }

  private:
    AdsManager* manager_ = nullptr;
    AdMobAdsProvider* provider_ = nullptr;
};

}  // namespace game::testing
