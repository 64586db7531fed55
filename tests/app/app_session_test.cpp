/*
 * Checks which state survives an AppSession restart. The test changes device settings, saved
 * preferences, game globals and the ad network, restarts the session, and then looks at each in
 * turn.
 */
#include "app/app_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "game/gameplay/global_values.h"
#include "platform/ad_network.h"
#include "support/temp_folder.h"

namespace {

TEST(AppSessionTest, ARestartStartsAFreshRunOnTheSameDevice) {
    engine::Log::SetStderrEnabled(false);
    test::TempFolder data;
    app::AppSession::Settings settings;
    // The session stores its data in the temporary folder, so the preference can be read back
    // after the restart.
    settings.dataDir = data.path();
    app::AppSession session(settings);
    ASSERT_TRUE(session.Open());
    engine::App::Get().setInternetReachability(engine::NetworkReachability::NotReachable);
    engine::App::Get().setScreenSize(720, 1280);
    engine::App::Get().OpenURL("https://example.com/a");
    engine::Prefs::SetInt("Cash", 321);
    // Changed from the value expected after the restart; otherwise the check below would prove
    // nothing.
    game::GlobalValues::levelInstantiated = true;
    platform::AdNetwork::Get().SetShowPolicy(platform::AdNetwork::ShowPolicy::CloseAtOnce);

    ASSERT_TRUE(session.Restart());
    // The device's settings stay.
    EXPECT_FALSE(engine::App::Get().online());
    EXPECT_EQ(engine::App::Get().screenWidth(), 720);
    EXPECT_EQ(engine::App::Get().dataFolder(), data.path());
    EXPECT_EQ(engine::Prefs::GetInt("Cash", 0), 321) << "saved on quit, read on start";
    // The run's state starts afresh.
    EXPECT_FALSE(game::GlobalValues::levelInstantiated);
    EXPECT_EQ(platform::AdNetwork::Get().showPolicy(), platform::AdNetwork::ShowPolicy::None);
    // What the player saw is kept across the launches until taken.
    EXPECT_EQ(session.TakeOpenedLinks(), std::vector<std::string>{"https://example.com/a"});
    // Taking the links empties the list, so a second call returns none.
    EXPECT_TRUE(session.TakeOpenedLinks().empty());
    session.Step(1);
    // Open and Restart count as one launch each.
    EXPECT_EQ(session.launches(), 2);
}

}  // namespace
