#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_session.h"
#include "app/script_driver.h"
#include "engine/log.h"
#include "support/temp_folder.h"

namespace apptest {

using Json = nlohmann::json;

// A driver on an in-process session: scripts in, answers out.
class DriverTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::Log::SetStderrEnabled(false); }
    void TearDown() override {
        driver_.reset();
        session_.reset();
        engine::Log::ClearCaptured();
    }

    // Starts the app on `assets` (empty: the shipped content) in `data` (empty: this test's
    // data folder).
    void Launch(const std::filesystem::path& assets = {}, uint64_t seed = 1,
                const std::filesystem::path& data = {}) {
        driver_.reset();
        session_.reset();
        app::AppSession::Settings s;
        s.dataDir = data.empty() ? data_.path() : data;
        s.assetsDir = assets;
        s.seed = seed;
        session_ = std::make_unique<app::AppSession>(s);
        ASSERT_TRUE(session_->Open());
        driver_ = std::make_unique<app::ScriptDriver>(*session_, out_);
    }

    // Runs the lines and returns their answers.
    std::vector<Json> Run(const std::string& script) {
        std::istringstream in(script);
        out_.str("");
        lastStatus_ = driver_->Run(in);
        std::vector<Json> answers;
        std::istringstream lines(out_.str());
        for (std::string line; std::getline(lines, line);)
            answers.push_back(Json::parse(line));
        return answers;
    }
    // The answer to a single command, which must succeed.
    Json Ok(const std::string& command) {
        auto answers = Run(command);
        EXPECT_EQ(answers.size(), 1u) << command;
        if (answers.empty()) return {};
        EXPECT_TRUE(answers[0]["ok"].get<bool>()) << command << " -> " << answers[0].dump();
        return answers[0];
    }

    test::TempFolder data_;
    std::ostringstream out_;
    std::unique_ptr<app::AppSession> session_;
    std::unique_ptr<app::ScriptDriver> driver_;
    int lastStatus_ = 0;
};

inline std::filesystem::path ProbeAssets() {
    return std::filesystem::path(CURBSIDE_TEST_SOURCE_DIR) / "app" / "probe_assets";
}

}  // namespace apptest
