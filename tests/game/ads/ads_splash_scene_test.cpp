/*
 * Loads the real "Splash" scene in a simulated world and checks how consent, advertising and the
 * move to the game scene depend on each other. The tests cover consent given before the timed
 * switch, consent given after it, and consent already stored from an earlier run. Each starts the
 * app, steps frames until a condition or log text appears, then checks the ads manager, the fake
 * ad network and the log. Simulated time carries over from step to step, so the order of the steps
 * is part of what is tested.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ads_manager_fixture.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "game/ads/admob_ads_provider.h"
#include "game/services/analytics_manager.h"
#include "platform/analytics_client.h"
#include "platform/remote_config_client.h"

namespace game::testing {
namespace {

using NetworkType = AdsManager::NetworkType;

// Serves both as the signal to wait for and as a counter: exactly one such line means the game
// scene was requested once.
constexpr const char* kNextScene = "Next Scene Loaded...";

// The shipped splash scene, run headless as the app starts it, with every module in it.
class AdsSplashSceneTest : public AdsManagerTest {
  protected:
    // A failed assertion returns from this helper only; the calling test carries on.
    void StartApp() { ASSERT_TRUE(world().LoadSceneNow("Splash")); }

    // Frames until `done` holds; false after `limit` seconds.
    bool StepUntil(const std::function<bool()>& done, double limit = 30.0) {
        // The condition is checked before each step, so one that already holds uses no simulated
        // time.
        for (double t = 0; t < limit; t += kFrame) {
            if (done()) return true;
            Step(kFrame);
        }
        // Covers the frame stepped last, which the loop has not yet checked.
        return done();
    }
    using AdsWorldTest::StepUntil;

    engine::GameObject* Dialogue() { return world().Find("ConsentDialogue"); }
    // The first check guards the second, because shownAd() is null while no ad is up.
    bool ShowsAd(platform::AdFormat format) {
        return network().shownAd() && network().shownAd()->format == format;
    }
    bool InGameScene() {
        return world().activeScene().name() == "Game" && world().Find("GameSceneMarker");
    }
    // Counts direct children by name, each comparison adding 0 or 1, so a duplicate panel would
    // show up as 2.
    int NoRewardPanels(const AdsManager& m) {
        int n = 0;
        for (int i = 0; i < m.transform().childCount(); ++i)
            n += m.transform().GetChild(i).gameObject().name() == "NoRewardAdPanel";
        return n;
    }
    // The dialogue must already be up, since the slider lookup is dereferenced unchecked. The age
    // is set before the click because the click submits it.
    void Consent(int age) {
        auto& ui = world().GetSystem<engine::UISystem>();
        world()
            .Find("ConsentDialogue/Panel/AgeSlider")
            ->GetComponent<engine::Slider>()
            ->setValue(static_cast<float>(age));
        ASSERT_TRUE(ui.Click("ConsentDialogue/Panel/ConsentButton"));
    }
};

TEST_F(AdsSplashSceneTest, AFreshInstallConsentsAdvertisesAndLeavesAfterTheStartUpAppOpenAd) {
    StartApp();
    ASSERT_TRUE(StepUntil([&] { return Dialogue() != nullptr; }, 5.0))
        << "the consent dialogue in the splash scene";
    EXPECT_EQ(Dialogue()->scene(), &world().persistentScene()) << "kept up until answered";
    AdsManager* m = AdsManager::Instance.get();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->gameObject().scene(), &world().persistentScene());
    // The bundled remote configuration switched every format on.
    EXPECT_EQ(m->bannerNetworkType, NetworkType::Admob);
    EXPECT_EQ(m->interstitialNetworkType, NetworkType::Admob);
    EXPECT_EQ(m->rewardedNetworkType, NetworkType::Admob);
    EXPECT_EQ(m->appOpenNetworkType, NetworkType::Admob);
    EXPECT_EQ(m->bannerType, AdsManager::BannerType::Adaptive);
    EXPECT_TRUE(m->internetConnectivityState);
    EXPECT_FALSE(m->isAllAdsProviderAdded()) << "advertising waits for consent";
    // Nothing above Info level may have been logged during start-up up to this point.
    for (const engine::LogLine& line : engine::Log::Captured())
        EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;

    Consent(21);
    EXPECT_FALSE(Dialogue());
    EXPECT_EQ(engine::Prefs::GetInt("consent"), 1);
    EXPECT_EQ(m->GetUserCurrentAge(), 21);
    // Passing text instead of a predicate picks the AdsWorldTest overload, which the
    // using-declaration keeps visible.
    ASSERT_TRUE(StepUntil("Google Mobile Ads initialization complete.", 5.0));
    for (const char* format : {"rewarded", "interstitial", "static interstitial", "app open"})
        EXPECT_EQ(Lines(std::string("Loading ") + format + " ad.").size(), 1u) << format;

    // The first app-open ad comes up before the timer; closing it switches at once.
    ASSERT_TRUE(StepUntil([&] { return ShowsAd(platform::AdFormat::AppOpen); }, 5.0));
    Step(1.0);
    const double closedAt = now();
    // The timer switches at 9.0 s. The waits above could add up to more than that, so this makes
    // sure the switch below comes from closing the ad.
    ASSERT_LT(closedAt, 9.0);
    ASSERT_TRUE(network().Close());
    ASSERT_TRUE(StepUntil(kNextScene, 1.0));
    EXPECT_LT(now() - closedAt, 0.1);
    // The log line can precede the scene change, so one more frame runs before the scene is
    // checked.
    Step(kFrame);
    EXPECT_TRUE(InGameScene());
    EXPECT_TRUE(m->isSceneSwitchedForAppOpen);
    // Ten seconds carries the clock past 9.0, where a timer still running would log a second
    // switch.
    Step(10.0);
    EXPECT_EQ(Lines(kNextScene).size(), 1u) << "the timer no longer fires";
    EXPECT_EQ(Lines("Loading banner ad.").size(), 1u) << "the banner loads after the switch";
    ASSERT_TRUE(m->internetConnectivityPanel());
    EXPECT_FALSE(m->internetConnectivityPanel()->activeSelf()) << "online: hidden";

    // A rewarded ad watched to the end pays once; with the network off no other one loads, and
    // the next request shows the no-reward panel for 1.5 s.
    engine::App::Get().setInternetReachability(engine::NetworkReachability::NotReachable);
    int rewards = 0;
    // The ad loaded after consent is still held, so it can be shown offline.
    ASSERT_TRUE(m->CheckRewardIsAvailable());
    m->ShowRewardAd([&rewards](const std::string&) { ++rewards; });
    ASSERT_TRUE(ShowsAd(platform::AdFormat::Rewarded));
    ASSERT_TRUE(network().WatchToEnd());
    // Leaves time for a second payout or a reload to show itself before the checks.
    Step(5.0);
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(m->CheckRewardIsAvailable());

    m->ShowRewardAd([&rewards](const std::string&) { ++rewards; });
    EXPECT_FALSE(network().shownAd());
    EXPECT_EQ(NoRewardPanels(*m), 1);
    // Tests the limit from both sides: the panel is still there one frame short of 1.5 s and gone
    // on the next frame.
    Step(1.5 - kFrame);
    EXPECT_EQ(NoRewardPanels(*m), 1);
    Step(kFrame);
    EXPECT_EQ(NoRewardPanels(*m), 0);
    // Still 1, so the request that had no ad did not call its callback.
    EXPECT_EQ(rewards, 1);
}

// The remote values arrived while the splash was up, so no further notification comes: the
// dialogue must still be there in the game scene, and its answer must start advertising.
TEST_F(AdsSplashSceneTest, AnAnswerAfterTheSwitchStillStartsAdvertising) {
    StartApp();
    ASSERT_TRUE(StepUntil([&] { return Dialogue() != nullptr; }, 5.0));
    ASSERT_TRUE(StepUntil(kNextScene, 10.0)) << "the timer switches while the dialogue is up";
    Step(kFrame);
    ASSERT_TRUE(InGameScene());
    ASSERT_TRUE(Dialogue()) << "still asking in the game scene";
    AdsManager* m = AdsManager::Instance.get();
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->isAllAdsProviderAdded());

    Consent(30);
    EXPECT_FALSE(Dialogue());
    EXPECT_EQ(engine::Prefs::GetInt("consent"), 1);
    // No frame has run since the click, so the providers are added within the click itself.
    EXPECT_TRUE(m->isAllAdsProviderAdded());
    ASSERT_TRUE(StepUntil("Google Mobile Ads initialization complete.", 5.0));
    EXPECT_EQ(Lines("Loading rewarded ad.").size(), 1u);
    EXPECT_TRUE(InGameScene());
}

TEST_F(AdsSplashSceneTest, AReturningPlayerIsNotAskedAndTheTimerSwitchesBehindAnAdStillUp) {
    // Must be stored before the scene loads; 1 is the value the consent button saves.
    engine::Prefs::SetInt("consent", 1);
    StartApp();
    ASSERT_TRUE(StepUntil("Google Mobile Ads initialization complete.", 5.0));
    EXPECT_FALSE(Dialogue());
    ASSERT_TRUE(StepUntil([&] { return ShowsAd(platform::AdFormat::AppOpen); }, 5.0));

    ASSERT_TRUE(StepUntil(kNextScene, 10.0));
    // Comparing the whole list checks both the moment and that there was only one switch, while
    // the ad is still open.
    EXPECT_EQ(TimesOf(kNextScene), Times{9.0});
    Step(kFrame);
    EXPECT_TRUE(InGameScene());

    // Closing that ad later must not load the game scene again under the player.
    ASSERT_TRUE(network().Close());
    // Gives a late second switch time to appear before the lines are counted.
    Step(2.0);
    EXPECT_EQ(Lines(kNextScene).size(), 1u);
    EXPECT_TRUE(InGameScene());
}

}  // namespace
}  // namespace game::testing
