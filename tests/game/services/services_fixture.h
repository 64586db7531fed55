#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/net/http.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "game/services/analytics_manager.h"
#include "game/services/remote_config_manager.h"
#include "platform/analytics_client.h"
#include "platform/remote_config_client.h"
#include "support/files.h"
#include "support/fresh_run.h"
#include "support/log_lines.h"
#include "support/temp_folder.h"

namespace servicestest {

using game::AnalyticsManager;
using game::RemoteConfigManager;
using platform::AnalyticsClient;
using platform::RemoteConfigClient;

using test::WriteFile;

using test::CountLines;
using test::LinesStartingWith;

// One app run on a fresh device in a temporary data folder: a world, the prefs store and the
// service clients. Restart() ends the run and starts the next on the same device.
class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override { StartRun(); }
    void TearDown() override { EndRun(); }

    void StartRun(bool keepLog = false) {
        run_.emplace(data_.path(), test::FreshRunOptions().OpenPrefs().KeepLog(keepLog));
        world_ = std::make_unique<engine::World>();
    }
    void EndRun() {
        world_.reset();
        run_.reset();
    }
    void Restart() {
        EndRun();
        StartRun(true);
    }

    engine::World& world() { return *world_; }

    AnalyticsManager* MakeAnalytics(AnalyticsManager::AnalyticsEnvironment env =
                                        AnalyticsManager::AnalyticsEnvironment::Release) {
        auto* analytics =
            engine::GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
        analytics->analyticsEnvironment = env;
        return analytics;
    }

    // Frames of `dt` until `seconds` of real time have passed.
    void Run(double seconds, double dt = 1.0 / 60) {
        const double end = world_->realTime() + seconds - 1e-9;
        while (world_->realTime() < end)
            world_->Tick(dt);
    }
    // Frames until `done` holds, giving worker threads a moment between frames; false when it
    // never did within `maxSeconds` of the world's real time.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 10.0,
                  double dt = 1.0 / 60) {
        const double end = world_->realTime() + maxSeconds;
        while (world_->realTime() < end) {
            world_->Tick(dt);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    // What reached the analytics service's file during this test.
    std::vector<nlohmann::json> SentEvents() {
        AnalyticsClient::DefaultInstance().Flush();
        std::ifstream in(data_.path() / std::string(AnalyticsClient::FileName));
        std::vector<nlohmann::json> events;
        for (std::string line; std::getline(in, line);)
            events.push_back(nlohmann::json::parse(line));
        return events;
    }

    test::TempFolder data_;
    std::optional<test::FreshRun> run_;
    std::unique_ptr<engine::World> world_;
};

}  // namespace servicestest
