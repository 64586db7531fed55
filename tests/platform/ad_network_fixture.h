#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "platform/ad_network.h"
#include "support/fresh_run.h"

namespace platform::testing {

// A fresh run (network, app and main-thread queue) per test, with the data folder in a temporary
// folder of its own; time advances only through RunFor.
class AdNetworkFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("curbside_ads_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        run_.emplace(folder_);
    }

    void TearDown() override {
        run_.reset();
        std::filesystem::remove_all(folder_);
    }

    // Steps the main-thread queue in frames of 1/60 s of real time.
    void RunFor(double seconds) {
        const double end = now_ + seconds;
        while (now_ < end - 1e-9) {
            now_ += 1.0 / 60.0;
            engine::MainThread::Drain(now_);
        }
    }

    void WriteRules(const std::string& json) {
        std::ofstream(folder_ / "ad_network_rules.json") << json;
        AdNetwork::Get().ReloadRules();
    }

    AdNetwork& network() { return AdNetwork::Get(); }

    std::filesystem::path folder_;
    std::optional<test::FreshRun> run_;
    double now_ = 0.0;
};

}  // namespace platform::testing
