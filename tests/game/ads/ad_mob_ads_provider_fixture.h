#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../engine/temp_folder.h"
#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/world.h"
#include "game/ads/ad_mob_ads_provider.h"
#include "game/ads/ads_manager.h"
#include "platform/ad_network.h"

namespace game::testing {

// A world with an ad manager holding the settings and a provider on an object of its own, a fresh
// simulated network whose loads answer after exactly 0.25 s, and a log whose lines are stamped
// with the game time at which they appeared.
class AdMobProviderTest : public ::testing::Test {
  protected:
    // A power of two, so that frame times add up exactly and delays can be compared as equal.
    static constexpr double kFrame = 1.0 / 64.0;
    static constexpr double kLatency = 0.25;

    void SetUp() override {
        engine::App::Get().Reset();
        engine::App::Get().setDataFolder(folder_.path());
        engine::MainThread::Clear();
        engine::Log::SetStderrEnabled(false);
        engine::Log::ClearCaptured();
        network().Reset();
        platform::FillRule rule;
        rule.fillRate = 1.0;
        rule.latencyMin = rule.latencyMax = kLatency;
        network().rules().SetDefault(rule);

        // The manager's own hooks stay out of these tests: it only holds the settings.
        engine::GameObject* host = engine::GameObject::Create("AdsManager");
        host->SetActive(false);
        manager_ = host->AddComponent<AdsManager>();
        AdsManager::Instance = manager_;
        provider_ = engine::GameObject::Create("AdMob")->AddComponent<AdMobAdsProvider>();
    }

    void TearDown() override {
        AdsManager::Instance.reset();
        engine::MainThread::Clear();
        network().Reset();
        engine::App::Get().Reset();
    }

    static platform::AdNetwork& network() { return platform::AdNetwork::Get(); }
    AdsManager& manager() { return *manager_; }
    AdMobAdsProvider& provider() { return *provider_; }

    // Loads of this unit fail with a no-fill error (or fill again).
    void SetFills(const std::string& adUnitId, bool fills) {
        platform::FillRule rule = network().rules().defaultRule();
        rule.fillRate = fills ? 1.0 : 0.0;
        network().rules().SetUnit(adUnitId, rule);
    }

    void Step(double seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) {
            Stamp();
            world_.Tick(kFrame);
            Stamp();
        }
    }

    // Steps until a line starting with `prefix` appears after the ones seen so far; false after
    // `limit` seconds.
    bool StepUntil(std::string_view prefix, double limit = 30.0) {
        const size_t before = Lines(prefix).size();
        for (double t = 0; t < limit; t += kFrame) {
            Step(kFrame);
            if (Lines(prefix).size() > before) return true;
        }
        return false;
    }

    double now() { return world_.time(); }
    engine::World& world() { return world_; }

    void ClearLog() {
        engine::Log::ClearCaptured();
        stamps_.clear();
    }

    std::vector<std::string> Lines(std::string_view prefix) {
        Stamp();
        std::vector<std::string> out;
        for (const engine::LogLine& line : engine::Log::Captured()) {
            if (line.text.starts_with(prefix)) out.push_back(line.text);
        }
        return out;
    }

    std::vector<double> TimesOf(std::string_view prefix) {
        Stamp();
        std::vector<double> out;
        const auto& lines = engine::Log::Captured();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].text.starts_with(prefix)) out.push_back(stamps_[i]);
        }
        return out;
    }

    std::optional<engine::LogLevel> LevelOf(std::string_view text) {
        for (const engine::LogLine& line : engine::Log::Captured()) {
            if (line.text == text) return line.level;
        }
        return std::nullopt;
    }

    // Gaps between each line starting with `from` and the first `to` line after it.
    std::vector<double> Gaps(std::string_view from, std::string_view to) {
        const std::vector<double> starts = TimesOf(from);
        const std::vector<double> ends = TimesOf(to);
        std::vector<double> out;
        for (double s : starts) {
            for (double e : ends) {
                if (e >= s) {
                    out.push_back(e - s);
                    break;
                }
            }
        }
        return out;
    }

    std::optional<platform::AdNetwork::BannerState> BannerStateOf(
        const std::shared_ptr<platform::BannerView>& view) {
        if (!view) return std::nullopt;
        for (const auto& state : network().bannerViews()) {
            if (state.id == view->id()) return state;
        }
        return std::nullopt;
    }

  private:
    void Stamp() {
        while (stamps_.size() < engine::Log::Captured().size())
            stamps_.push_back(world_.time());
    }

    ::test::TempFolder folder_;
    engine::World world_;
    AdsManager* manager_ = nullptr;
    AdMobAdsProvider* provider_ = nullptr;
    std::vector<double> stamps_;
};

}  // namespace game::testing
