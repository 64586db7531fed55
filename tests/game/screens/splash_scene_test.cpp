#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app.h"
#include "engine/audio/audio_mixer.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/prefs.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "game/feedback/game_sfx_controller.h"
#include "game/screens/splash_loading.h"
#include "game/services/analytics_manager.h"
#include "game/services/remote_config_manager.h"
#include "game/services/services_fixture.h"
#include "platform/analytics_client.h"
#include "platform/remote_config_client.h"

namespace {

using game::AnalyticsManager;
using game::GameSfxController;
using game::RemoteConfigManager;
using game::SplashLoading;
using platform::AnalyticsClient;
using platform::RemoteConfigClient;

// The shipped first scene, loaded from the assets as the app starts it, on a fresh device.
class SplashSceneTest : public servicestest::ServicesTest {};

TEST_F(SplashSceneTest, StartsTheModulesAndLogsTheLogin) {
    engine::World& world = *world_;
    ASSERT_TRUE(world.LoadBuildList());
    ASSERT_FALSE(world.buildList().empty());
    EXPECT_EQ(world.buildList()[0], "Splash");
    std::vector<RemoteConfigClient*> loaded;
    const int listener = RemoteConfigManager::FirebaseRemoteConfigLoadedEvent->Add(
        [&](RemoteConfigClient* c) { loaded.push_back(c); });
    ASSERT_TRUE(world.LoadSceneNow("Splash"));
    EXPECT_EQ(world.activeScene().buildIndex(), 0);

    for (int i = 0; i < 180; ++i)
        world.Tick(1.0 / 60);

    // The scene is clean: no unknown fields or broken references.
    for (const auto& line : engine::Log::Captured())
        EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;

    // Every module is registered and survives the next scene load.
    ASSERT_TRUE(AnalyticsManager::Instance);
    ASSERT_TRUE(RemoteConfigManager::Instance);
    ASSERT_TRUE(GameSfxController::Instance);
    EXPECT_EQ(AnalyticsManager::Instance->analyticsEnvironment,
              AnalyticsManager::AnalyticsEnvironment::Release);
    for (engine::Component* module : std::initializer_list<engine::Component*>{
             AnalyticsManager::Instance.get(), RemoteConfigManager::Instance.get(),
             GameSfxController::Instance.get()}) {
        EXPECT_EQ(module->gameObject().scene(), &world.persistentScene()) << module->typeName();
    }

    // The feedback switches reached the scene's mixer; the remote values were announced.
    EXPECT_EQ(GameSfxController::Instance->audioMixer->GetFloat("Music"), 0.f);
    EXPECT_EQ(GameSfxController::Instance->gameSoundSfx, GameSfxController::GameSfxState::UnPause);
    ASSERT_EQ(loaded.size(), 1u);
    ASSERT_NE(loaded[0], nullptr);
    EXPECT_EQ(loaded[0]->GetValue("banner").LongValue(), 1);
    EXPECT_TRUE(RemoteConfigManager::Instance->listening());
    RemoteConfigManager::FirebaseRemoteConfigLoadedEvent->Remove(listener);

    // The progress bar, three seconds into its ten.
    engine::GameObject* canvas = world.FindByName("SplashCanvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->scene(), &world.activeScene()) << "the screen goes with the scene";
    auto* splash = canvas->GetComponent<SplashLoading>();
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(splash->fillerImage);
    EXPECT_EQ(splash->fillerImage->fillMethod(), engine::Image::FillMethod::Horizontal);
    EXPECT_NEAR(splash->fillerImage->fillAmount(), 0.3f, 0.01f);

    // The service file of the run (flushed within the second) holds the login.
    std::ifstream in(data_.path() / std::string(AnalyticsClient::FileName));
    ASSERT_TRUE(in) << "no analytics file";
    int logins = 0;
    for (std::string line; std::getline(in, line);) {
        const auto event = nlohmann::json::parse(line);
        logins += event["event"] == AnalyticsClient::EventLogin;
        EXPECT_EQ(event["run"], AnalyticsClient::DefaultInstance().runId());
    }
    EXPECT_EQ(logins, 1);
}

}  // namespace
