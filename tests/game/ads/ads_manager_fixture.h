/*
 * Builds the stage for the ad manager tests: providers that record their calls instead of showing
 * ads, and a device whose assets are links to the shipped ones except for a tiny game scene. A
 * test creates a manager with MakeManager, creates providers with MakeProvider and registers them
 * itself, then compares the shared journal with the calls it expects. Config supplies remote
 * values through a real client fed from a local file. Restart replaces the world but keeps the
 * data folder, so stored preferences carry over while pointers into the old world do not.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads_test_support.h"
#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/main_thread.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "game/ads/ads_manager.h"
#include "game/ads/i_ads_provider.h"
#include "platform/remote_config_client.h"
#include "support/main_thread_pump.h"
#include "support/temp_folder.h"

namespace game::testing {

// A provider that answers from its flags and writes every call it receives, as
// "<object name>.<operation>", into a journal that several providers may share.
class FakeAdsProvider : public IAdsProvider {
  public:
    // Each provider starts with a journal of its own. Sharing one between providers is what makes
    // the order of calls across them visible, and giving one provider a separate journal takes its
    // calls out of the comparison.
    std::shared_ptr<Strings> journal = std::make_shared<Strings>();
    // The flags are read at the moment of each call, so a test may change them between two
    // requests. A flag answers both the availability check and the show of its format.
    bool interstitialReady = false;
    bool staticInterstitialReady = false;
    bool rewardReady = false;
    bool bannerLoaded = false;
    // The callbacks of the last show request.
    AdCallback onComplete, onSkipped, onFailed;

    void Initialize() override { Note("Initialize"); }
    bool ShowBannerAd(AdCallback c, AdCallback s, AdCallback f) override {
        return Keep("ShowBannerAd", c, s, f, bannerLoaded);
    }
    bool ShowInterstitialAd(AdCallback c, AdCallback s, AdCallback f) override {
        return Keep("ShowInterstitialAd", c, s, f, interstitialReady);
    }
    bool ShowStaticInterstitialAd(AdCallback c, AdCallback s, AdCallback f) override {
        return Keep("ShowStaticInterstitialAd", c, s, f, staticInterstitialReady);
    }
    bool ShowRewardedAd(AdCallback c, AdCallback s, AdCallback f) override {
        return Keep("ShowRewardedAd", c, s, f, rewardReady);
    }
    void LoadBannerAD() override { Note("LoadBannerAD"); }
    void LoadInterstitialAD() override { Note("LoadInterstitialAD"); }
    void LoadRewardedAD() override { Note("LoadRewardedAD"); }
    void LoadAppOpenAD() override { Note("LoadAppOpenAD"); }
    bool CheckRewardIsAvailable() override { return Answer("CheckRewardIsAvailable", rewardReady); }
    bool CheckInterstitialIsAvailable() override {
        return Answer("CheckInterstitialIsAvailable", interstitialReady);
    }
    bool CheckStaticInterstitialIsAvailable() override {
        return Answer("CheckStaticInterstitialIsAvailable", staticInterstitialReady);
    }
    bool CheckBannerIsAvailable() override {
        return Answer("CheckBannerIsAvailable", bannerLoaded);
    }
    void HideBanner() override { Note("HideBanner"); }
    void ShowHideBanner() override { Note("ShowHideBanner"); }
    void DestroyBanner() override { Note("DestroyBanner"); }

  private:
    // The object's name is read on each call, so an entry for a provider on object A looks like
    // A.HideBanner.
    void Note(const char* operation) { journal->push_back(gameObject().name() + "." + operation); }
    bool Answer(const char* operation, bool answer) {
        Note(operation);
        return answer;
    }
    // The callbacks are stored even when the answer is false, and each new show overwrites those
    // of the last. The fake does not run them itself; a test calls them to play the end of an ad.
    bool Keep(const char* operation, AdCallback c, AdCallback s, AdCallback f, bool answer) {
        onComplete = std::move(c);
        onSkipped = std::move(s);
        onFailed = std::move(f);
        return Answer(operation, answer);
    }
};

// The ad manager on a fresh device, in a build whose game scene (index 1) is a stub holding one
// object named "GameSceneMarker"; every other asset is the shipped one.
class AdsManagerTest : public AdsWorldTest {
  protected:
    void SetUp() override {
        AdsWorldTest::SetUp();
        namespace fs = std::filesystem;
        // Read before StartRun points the application at the temporary folder, since the links
        // need the shipped folder as their target.
        const fs::path shipped = engine::App::Get().assetsFolder();
        for (const auto& entry : fs::directory_iterator(shipped)) {
            // Scenes has to be a real directory. If it were a link too, writing Game.json below
            // would land in the shipped folder.
            if (entry.path().filename() != "Scenes") {
                fs::create_directory_symlink(entry.path(),
                                             assets_.path() / entry.path().filename());
            }
        }
        fs::create_directory(assets_.path() / "Scenes");
        for (const char* scene : {"Splash.json", "build_list.json"})
            fs::create_symlink(shipped / "Scenes" / scene, assets_.path() / "Scenes" / scene);
        // The stream is a temporary object, so the file is closed and complete at the end of this
        // statement, before StartRun reads the build list.
        std::ofstream(assets_.path() / "Scenes" / "Game.json")
            << R"({"objects": [{"name": "GameSceneMarker"}]})";
        StartRun();
    }

    void TearDown() override {
        // Destroys the clients, so a pointer returned by Config, or one that a manager has kept,
        // must not be used from here on.
        configs_.clear();
        AdsWorldTest::TearDown();
    }

    // A manager with a real account and no splash switch, then `configure`; created active,
    // so that it wakes with the configured values.
    AdsManager& MakeManager(const std::function<void(AdsManager&)>& configure = {}) {
        engine::GameObject* host = engine::GameObject::Create("AdsManager");
        // On an active object the component would wake inside AddComponent, before its fields are
        // set. Waking is therefore put off until the configuration is complete.
        host->SetActive(false);
        AdsManager* manager = host->AddComponent<AdsManager>();
        manager->accountName = AdsManager::Account::GooglePlay;
        // Runs after the account has been set, so a test can replace it, for example with
        // Account::None.
        if (configure) configure(*manager);
        host->SetActive(true);
        return *manager;
    }

    // A provider on an object of its own, sharing the test's journal.
    FakeAdsProvider& MakeProvider(const std::string& name) {
        auto* provider = engine::GameObject::Create(name)->AddComponent<FakeAdsProvider>();
        provider->journal = journal_;
        return *provider;
    }

    // A remote-configuration client whose active values are `document` (a JSON object).
    platform::RemoteConfigClient* Config(const std::string& document) {
        // The number of clients made so far keeps files and folders apart: the first call uses
        // remote-0.json and rc-0, the second remote-1.json and rc-1.
        const std::string id = std::to_string(configs_.size());
        const std::filesystem::path source = dataFolder() / ("remote-" + id + ".json");
        std::ofstream(source) << document;
        auto client = std::make_unique<platform::RemoteConfigClient>(dataFolder() / ("rc-" + id));
        client->SetSource(source.string());
        client->SetLatency(0);
        bool activated = false;
        // The callbacks hold references to local variables. That works because the pump below
        // waits for the activation before the client is moved and the function returns.
        client->FetchAsync(0, [&](const platform::RemoteConfigClient::FetchTask& task) {
            EXPECT_FALSE(task.isFaulted) << task.error;
            client->ActivateAsync([&](bool) { activated = true; });
        });
        EXPECT_TRUE(::test::PumpUntil([&] { return activated; })) << document;
        // Moving the unique_ptr leaves the client at its address, so pointers returned earlier
        // stay valid when the vector grows.
        configs_.push_back(std::move(client));
        return configs_.back().get();
    }

    // The app is quit and started again on the same device.
    void Restart() {
        // Preferences are closed before the world is replaced and opened again from the same
        // folder, which is how stored values reach the next run.
        engine::Prefs::Close();
        NewWorld();
        StartRun();
    }

    const Strings& journal() const { return *journal_; }
    void ClearJournal() { journal_->clear(); }

    std::filesystem::path assetsFolder() const { return assets_.path(); }

  private:
    void StartRun() {
        // The assets folder must be set before the build list is loaded, because the list is one
        // of the files linked into it.
        engine::App::Get().setAssetsFolder(assets_.path());
        engine::Prefs::Open(dataFolder());
        ASSERT_TRUE(world().LoadBuildList());
    }

    ::test::TempFolder assets_;
    std::vector<std::unique_ptr<platform::RemoteConfigClient>> configs_;
    std::shared_ptr<Strings> journal_ = std::make_shared<Strings>();
};

}  // namespace game::testing
