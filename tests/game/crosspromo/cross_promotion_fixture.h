#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/net/http.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "game/ads/ads_manager.h"
#include "game/crosspromo/common_link_file.h"
#include "game/crosspromo/cross_promotion_manager.h"
#include "platform/package_query.h"
#include "support/files.h"
#include "support/fresh_run.h"
#include "support/local_http_server.h"
#include "support/log_lines.h"
#include "support/log_times.h"
#include "support/temp_folder.h"
#include "test_pictures.h"

namespace crosspromotest {

using game::AdsManager;
using game::CrossPromotionManager;
using test::CountLines;
using test::LinesStartingWith;

constexpr const char* kAppId = "com.maker.curbside";

// One promoted app as the test's data file lists it.
struct App {
    std::string bundleID;
    std::string portrait;   // picture name served under /img/
    std::string landscape;  // picture name served under /img/
};

using test::ReadFile;
using test::WriteFile;

// What the maker's server looks like: a data file at /data.json and pictures under /img/, served
// by a real HTTP server on 127.0.0.1, counting the requests per path.
class MakerServer {
  public:
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "image/png";
    };

    MakerServer() {
        server_.server().Get("/data.json", [this](const httplib::Request&, httplib::Response& res) {
            Answer answer = Take("/data.json");
            res.status = answer.status;
            res.set_content(answer.body, "application/json");
        });
        server_.server().Get(R"(/img/(.+))",
                             [this](const httplib::Request& req, httplib::Response& res) {
                                 Answer answer = Take(req.path);
                                 res.status = answer.status;
                                 res.set_content(answer.body, answer.contentType);
                             });
        server_.Start();
    }

    void Serve(const std::string& path, Answer answer) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(answer);
    }
    void ServeData(const std::string& json) {
        Serve("/data.json", {200, json, "application/json"});
    }
    void ServePicture(const std::string& name, std::string bytes) {
        Serve("/img/" + name, {200, std::move(bytes)});
    }
    // Every listed picture as a small PNG of its own shade.
    void ServePictures(const std::vector<App>& apps) {
        uint8_t shade = 10;
        for (const App& app : apps) {
            ServePicture(app.portrait, TestPng(24, 40, shade++));
            ServePicture(app.landscape, TestPng(40, 24, shade++));
        }
    }

    int Requests(const std::string& path) {
        std::lock_guard lock(mutex_);
        return requests_[path];
    }
    int PictureRequests(const std::string& name) { return Requests("/img/" + name); }
    std::string Url(const std::string& path) const { return server_.Url(path); }
    std::string DataUrl() const { return Url("/data.json"); }

    // A data file in the maker's layout.
    std::string DataFile(const std::vector<App>& interstitials, const std::vector<App>& banners,
                         int refresh = 10) const {
        auto list = [this](const std::vector<App>& apps) {
            nlohmann::json entries = nlohmann::json::array();
            for (const App& app : apps) {
                entries.push_back({{"bundleID", app.bundleID},
                                   {"portraitImagePath", Url("/img/" + app.portrait)},
                                   {"landscapeImagePath", Url("/img/" + app.landscape)}});
            }
            return entries;
        };
        return nlohmann::json{
            {"interstitialGamesList", {{"interstitialDataList", list(interstitials)}}},
            {"bannerGamesList",
             {{"bannerRefreshTime", refresh}, {"bannerDataList", list(banners)}}}}
            .dump();
    }

  private:
    Answer Take(const std::string& path) {
        std::lock_guard lock(mutex_);
        ++requests_[path];
        const auto it = answers_.find(path);
        return it == answers_.end() ? Answer{404, "not found", "text/plain"} : it->second;
    }

    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::map<std::string, int> requests_;
    test::LocalHttpServer server_;
};

// A run of the app in a temporary data folder with the maker's server beside it. Restart() ends
// the run and starts the next on the same device.
class CrossPromotionTest : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 64.0;
    static constexpr const char* kAccount = "MakerStudio";

    void SetUp() override { StartRun(); }
    void TearDown() override { EndRun(); }

    void StartRun() {
        run_.emplace(data_.path());
        engine::App::Get().setApplicationIdentifier(kAppId);
        world_ = std::make_unique<engine::World>();
        logTimes_.Clear();
    }
    void EndRun() {
        world_.reset();
        run_.reset();
    }
    void Restart() {
        EndRun();
        StartRun();
    }

    // The manager as the splash scene holds it, with its interstitial panel; it starts at the
    // first frame.
    CrossPromotionManager& MakeManager(const std::string& link, const std::string& account) {
        engine::GameObject* host = engine::GameObject::Create("CrossPromotionManager");
        auto* manager = host->AddComponent<CrossPromotionManager>();
        engine::GameObject* panel = engine::GameObject::Create("Panel", &host->transform());
        engine::GameObject* image = engine::GameObject::Create("Image", &panel->transform());
        manager->interstitialPanel = panel;
        manager->interstitialADImage = image->AddComponent<engine::Image>();
        panel->SetActive(false);
        manager->_plistLink = link;
        manager->_accountName = account;
        manager->requestTimeoutSeconds = 5;
        return *manager;
    }
    CrossPromotionManager& MakeManager() { return MakeManager(server_.DataUrl(), kAccount); }

    // An ad manager as the splash scene holds it once advertising has started (its own hooks
    // stay out of these tests), with the account chosen.
    AdsManager& MakeAdsManager() {
        engine::GameObject* host = engine::GameObject::Create("AdsManager");
        host->SetActive(false);
        auto* ads = host->AddComponent<AdsManager>();
        AdsManager::Instance = ads;
        ads->accountName = AdsManager::Account::GooglePlay;
        return *ads;
    }

    void Step(double seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i)
            Frame();
    }
    // Frames until `done` holds, giving the HTTP worker a moment between frames; false when it
    // never did within `maxSeconds` of game time.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 60.0) {
        const double end = world_->time() + maxSeconds;
        while (world_->time() < end) {
            Frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
    bool RunUntilLine(std::string_view text, double maxSeconds = 60.0) {
        return RunUntil([text] { return CountLines(text) > 0; }, maxSeconds);
    }

    // Game times at which lines equal to `text` appeared.
    std::vector<double> TimesOf(std::string_view text) {
        Stamp();
        return logTimes_.Where([text](std::string_view line) { return line == text; });
    }

    std::filesystem::path CacheFolder() const {
        return data_.path() / "CrossPromotionData" / kAccount;
    }
    std::filesystem::path CachedData() const { return CacheFolder() / "CommonLink.save"; }

    static void Install(const std::string& bundleID) {
        platform::PackageQuery::DefaultInstance().AddInstalled(bundleID);
    }

    engine::World& world() { return *world_; }

    test::TempFolder data_;
    MakerServer server_;

  private:
    void Frame() {
        Stamp();
        world_->Tick(kFrame);
        Stamp();
    }
    void Stamp() { logTimes_.Stamp(world_->time()); }

    std::optional<test::FreshRun> run_;
    std::unique_ptr<engine::World> world_;
    test::LogTimes logTimes_;
};

}  // namespace crosspromotest
