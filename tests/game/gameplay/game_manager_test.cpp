/*
 * Checks what the game manager does when a level is lost or won: it pauses the game, opens the
 * matching panel, plays a sound and logs an event. On a win it also asks the ads manager, if there
 * is one, for an interstitial, and the event for that ad waits for the completion callback. A
 * provider that holds on to the callbacks lets the tests complete an ad whenever they like, even
 * after the manager is destroyed.
 */
#include "game/gameplay/game_manager.h"

#include <gtest/gtest.h>

#include "game/ads/ads_manager.h"
#include "game/ads/i_ads_provider.h"
#include "game/gameplay/level_run_fixture.h"
#include "support/idle_ads_provider.h"

namespace levelruntest {
namespace {

using game::AdCallback;
using game::AdsManager;
using GameManagerTest = LevelRunTest;

// An ad provider that always has an interstitial and keeps the completion callback of each show,
// so the test decides whether the ad completes.
class HeldInterstitialProvider : public test::IdleAdsProvider {
  public:
    std::vector<AdCallback> shown;

    // Reports the ad as shown but calls nothing, so it stays unfinished until a test runs the
    // stored callback. The other two callbacks are dropped.
    bool ShowInterstitialAd(AdCallback onComplete, AdCallback, AdCallback) override {
        shown.push_back(std::move(onComplete));
        return true;
    }
    bool CheckInterstitialIsAvailable() override { return true; }
};

class GameManagerAdsTest : public LevelRunTest {
  protected:
    // The provider is registered before the scene is made, so an ad is available from the first
    // frame. Sounds from the start of the scene are thrown away so that they do not mix with those
    // of a test.
    void SetUp() override {
        LevelRunTest::SetUp();
        auto* object = engine::GameObject::Create("AdsManager");
        ads_ = object->AddComponent<AdsManager>();
        ads_->accountName = AdsManager::Account::GooglePlay;
        provider_ = object->AddComponent<HeldInterstitialProvider>();
        ads_->AddAdsProvider(*provider_);
        MakeScene();
        Frames(1);
        TakeSounds();
    }
    // The world goes first and takes the ads manager and its provider with it. Instance is static
    // and would outlast the test, so it is cleared before the base class finishes.
    void TearDown() override {
        world_.reset();
        AdsManager::Instance.reset();
        LevelRunTest::TearDown();
    }

    AdsManager* ads_ = nullptr;
    HeldInterstitialProvider* provider_ = nullptr;
};

// levelNum is the template being played and levelNumText the number behind the level shown. The
// expected names use levelNum + 1: with 2 and 10 the event is Level_3_Fail, not Level_11_Fail.
struct EventCase {
    const char* name;
    int levelNum, levelNumText;
    const char* fail;
    const char* win;
};

class GameManagerEventTest : public LevelRunTest,
                             public ::testing::WithParamInterface<EventCase> {};

// The events carry the template number, not the shown one.
TEST_P(GameManagerEventTest, NamesTheTemplateNumberPlusOne) {
    // Both numbers are set before the scene is made, so it starts with them already in place.
    GlobalValues::SetLevelNum(GetParam().levelNum);
    GlobalValues::SetLevelNumText(GetParam().levelNumText);
    MakeScene();
    Frames(1);
    GameManager::Instance->GameFail();
    GameManager::Instance->GameWin();
    EXPECT_EQ(CountEvents(GetParam().fail), 1);
    EXPECT_EQ(CountEvents(GetParam().win), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, GameManagerEventTest,
    ::testing::Values(EventCase{"First", 0, 0, "Level_1_Fail", "Level_1_Win"},
                      EventCase{"Tenth", 9, 9, "Level_10_Fail", "Level_10_Win"},
                      // The eleventh level shown plays template 2.
                      EventCase{"EleventhShown", 2, 10, "Level_3_Fail", "Level_3_Win"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(GameManagerTest, StartsResumedAndASecondOneRemovesItself) {
    MakeScene();
    // Set to paused beforehand, so the resumed state seen below must come from the manager's own
    // start.
    game_->currentState = GameState::GamePause;
    auto* second = engine::GameObject::Create("Game2")->AddComponent<GameManager>();
    (void)second;
    Frames(1);
    EXPECT_EQ(GameManager::Instance.get(), game_);
    EXPECT_EQ(State(), GameState::GameResume);
    EXPECT_EQ(engine::World::Current().FindByName("Game2")->GetComponent<GameManager>(), nullptr);
}

TEST_F(GameManagerTest, FailPausesAndOpensTheFailPanelEveryTime) {
    MakeScene();
    Frames(1);
    TakeSounds();
    GameManager::Instance->GameFail();
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"GameFail"});
    EXPECT_EQ(State(), GameState::GamePause);
    EXPECT_TRUE(failPanel_->activeSelf());
    EXPECT_FALSE(winPanel_->activeSelf());
    // A revive hides the panel; a second crash fails again.
    failPanel_->SetActive(false);
    // Undoes the pause by hand as well, so the second GameFail() starts from a running game.
    game_->currentState = GameState::GameResume;
    GameManager::Instance->GameFail();
    EXPECT_TRUE(failPanel_->activeSelf());
    // The second crash is logged like the first, while cash and level number are left alone by
    // both.
    EXPECT_EQ(CountEvents("Level_1_Fail"), 2);
    EXPECT_EQ(GlobalValues::Cash(), 50);
    EXPECT_EQ(GlobalValues::LevelNum(), 0);
}

TEST_F(GameManagerTest, WinOpensThePanelWithoutAnAdManager) {
    MakeScene();
    Frames(1);
    TakeSounds();
    GameManager::Instance->GameWin();
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"GameWin"});
    EXPECT_EQ(State(), GameState::GamePause);
    EXPECT_TRUE(winPanel_->activeSelf());
    EXPECT_EQ(CountLines("Interstitial_Ad_Show_LevelWin"), 0);
}

TEST_F(GameManagerAdsTest, WinRequestsAnInterstitialAndLogsOnlyWhenItCompletes) {
    GameManager::Instance->GameWin();
    // Stops the test if no ad was requested, since shown[0] is read below.
    ASSERT_EQ(provider_->shown.size(), 1u);
    // The panel opens at once, before the ad ends.
    EXPECT_TRUE(winPanel_->activeSelf());
    EXPECT_EQ(CountEvents("Interstitial_Ad_Show_LevelWin"), 0);
    provider_->shown[0]("completed");
    EXPECT_EQ(CountEvents("Interstitial_Ad_Show_LevelWin"), 1);
    // Progress moves only when the player leaves the win panel.
    EXPECT_EQ(GlobalValues::LevelNum(), 0);
    EXPECT_EQ(GlobalValues::Cash(), 50);
}

TEST_F(GameManagerAdsTest, AnInterstitialCompletingAfterTheSceneIsGoneStillOnlyLogs) {
    GameManager::Instance->GameWin();
    ASSERT_EQ(provider_->shown.size(), 1u);
    // Only the game manager's object is destroyed. The provider sits on the ads manager's object
    // and survives with the callback, which must then work without a GameManager to reach.
    engine::GameObject::Destroy(&game_->gameObject());
    Frames(1);
    ASSERT_FALSE(GameManager::Instance);
    provider_->shown[0]("completed");
    EXPECT_EQ(CountEvents("Interstitial_Ad_Show_LevelWin"), 1);
}

}  // namespace
}  // namespace levelruntest
