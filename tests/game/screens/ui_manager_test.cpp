/*
 * Plays the shipped game scene through its screen controller and checks the result on screen, in
 * the stored level and cash, and in the logged events. Taps and holds go through the UI system to
 * the wired buttons, the controller asks the ad manager for videos, and a scripted provider holds
 * the completion callback until the test finishes the ad, so the state before and after a reward
 * can be compared. Next, retry and a completed double reward reload the scene, which replaces the
 * controller and the level, while the ad manager and the stored values carry over.
 */
#include "game/screens/ui_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/physics/collider.h"
#include "engine/spline/spline_animator.h"
#include "engine/ui/button.h"
#include "engine/ui/hold_area.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widget_group.h"
#include "engine/world.h"
#include "game/ads/ads_manager.h"
#include "game/ads/i_ads_provider.h"
#include "game/gameplay/follow_look_at.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/global_values.h"
#include "game/gameplay/level.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/player.h"
#include "game/gameplay/sound_manager.h"
#include "game/screens/level_fail_manager.h"
#include "game/services/analytics_manager.h"
#include "support/fresh_run.h"
#include "support/idle_ads_provider.h"
#include "support/log_lines.h"
#include "support/temp_folder.h"

namespace {

using game::AdCallback;
using game::AdsManager;
using game::GameManager;
using game::GameState;
using game::GlobalValues;
using game::Level;
using game::LevelManager;
using game::UIManager;
using test::CountEvents;
using test::CountLines;

constexpr double kFrame = 1.0 / 60;

// Serves rewarded videos and interstitials when told they are ready, keeps the on-complete
// callback of the last one it showed and lets the test finish the ad.
class ScriptedAds : public test::IdleAdsProvider {
  public:
    // Answers both the availability query and the show call, so clearing it makes rewarded videos
    // missing altogether.
    bool rewardReady = true;
    bool interstitialReady = true;
    int rewardShows = 0;
    int interstitialShows = 0;
    AdCallback rewardDone, interstitialDone;
    // Stays true once an accepted show call has passed a second or third callback, so one check
    // covers the ads shown so far.
    bool otherCallbacksGiven = false;

    void FinishReward() { Finish(rewardDone); }
    void FinishInterstitial() { Finish(interstitialDone); }

    // Returns false when no ad is ready; the call is then not counted and its callback is dropped
    // without being run.
    bool ShowInterstitialAd(AdCallback c, AdCallback s, AdCallback f) override {
        return Keep(interstitialReady, interstitialShows, interstitialDone, c, s, f);
    }
    bool ShowRewardedAd(AdCallback c, AdCallback s, AdCallback f) override {
        return Keep(rewardReady, rewardShows, rewardDone, c, s, f);
    }
    bool CheckRewardIsAvailable() override { return rewardReady; }
    bool CheckInterstitialIsAvailable() override { return interstitialReady; }

  private:
    // Shared by both ad kinds, with the counter and the callback slot passed by reference. A new
    // ad replaces the callback of an unfinished one, so finishing reaches the latest ad of that
    // kind.
    bool Keep(bool ready, int& shows, AdCallback& kept, AdCallback c, AdCallback s, AdCallback f) {
        if (!ready) return false;
        ++shows;
        kept = std::move(c);
        otherCallbacksGiven = otherCallbacksGiven || s || f;
        return true;
    }
    static void Finish(AdCallback& done) {
        // Emptied before the call, for two reasons: a callback that shows another ad can store a
        // new one in the same slot without losing it, and finishing twice cannot pay twice.
        AdCallback call = std::move(done);
        done = nullptr;
        if (call) call("completed");
    }
};

// At least one design-time call, each with a live target.
bool Wired(const engine::WiredEvent& event) {
    // Without this an event with no calls would pass the loop and count as wired.
    if (event.calls.empty()) return false;
    for (const auto& call : event.calls) {
        if (!call.target) return false;
    }
    return true;
}

// The shipped game scene on a fresh device, with an ad manager (kept across loads, as the splash
// scene leaves it) whose only provider is scripted, and the analytics module initialised.
class GameSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before the scene loads, since the start event of the first level is among those the
        // tests count.
        game::AnalyticsManager::FirebaseInitialized = true;
        world_ = std::make_unique<engine::World>();
        ASSERT_TRUE(world_->LoadBuildList());
        engine::GameObject* host = engine::GameObject::Create("AdsManager");
        ads_ = host->AddComponent<AdsManager>();
        ads_->accountName = AdsManager::Account::GooglePlay;
        provider_ = host->AddComponent<ScriptedAds>();
        ads_->AddAdsProvider(*provider_);
    }
    void TearDown() override { world_.reset(); }

    // Loads the game scene and runs its first frames.
    void StartScene() {
        // A failed ASSERT returns from this helper and not from the test that called it.
        ASSERT_TRUE(world_->LoadSceneNow("Game"));
        Run(0.1);
    }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame, as the division can land just under a whole
        // number and the cast cuts off the rest. So 0.1 seconds gives 6 frames and 0.8 gives 48.
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i)
            world_->Tick(kFrame);
    }

    // Looked up on each call because a reload replaces the controller. A reference kept from
    // before a reload must not be used after it.
    UIManager& Ui() { return *UIManager::Instance; }
    Level& RunController() { return *Level::Instance; }
    engine::UISystem& Input() { return world_->GetSystem<engine::UISystem>(); }
    // Takes the full path from the root. Click also succeeds on a disabled button, as in the test
    // that taps Continue after the countdown, so check the effect of a tap and not just its
    // delivery.
    void Tap(const std::string& path) { EXPECT_TRUE(Input().Click(path)) << path; }
    engine::GameObject* Find(const std::string& path) {
        // Closed panels are inactive, so without this flag their widgets would not be found.
        return world_->Find(path, /*includeInactive=*/true);
    }
    template <class T>
    T* Widget(const std::string& path) {
        engine::GameObject* o = Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    std::string CashLabel() {
        return Widget<engine::Text>("Canvas/MainScreen/CashBar/CashText")->text();
    }
    // Position along the road as the run controller's animator reports it. Tests compare it before
    // and after a wait to tell driving from standing.
    float RoadTime() { return RunController().roadAnimator->normalizedTime(); }
    GameState State() { return GameManager::Instance->currentState; }

    // The first traffic car still on its lane, hit the way the car's trigger reports it.
    engine::GameObject* Crash() {
        for (const auto& car : LevelManager::Instance->_instantiatedAiSpawnCars) {
            auto* volume = car->GetComponentInChildren<engine::Collider>();
            if (!volume) continue;
            EXPECT_TRUE(volume->gameObject().CompareTag("HurdleCar"));
            // Calls the trigger handler directly, so the crash does not depend on the cars
            // overlapping at that moment.
            LevelManager::Instance->instantiatedCar->GetComponent<game::Player>()->OnTriggerEnter(
                *volume);
            // The object holding the collider, which need not be the car's root, is returned
            // because the revive test expects exactly that one to be hidden.
            return &volume->gameObject();
        }
        ADD_FAILURE() << "no traffic car to hit";
        return nullptr;
    }

    // The order counts: run_ uses the path of data_, and world_ is declared after both so that it
    // is destroyed before them.
    test::TempFolder data_;
    test::FreshRun run_{data_.path(), test::FreshRunOptions().OpenPrefs().Seed(11)};
    std::unique_ptr<engine::World> world_;
    AdsManager* ads_ = nullptr;
    ScriptedAds* provider_ = nullptr;
};

// ---- The scene ----

TEST_F(GameSceneTest, TheSceneLoadsCleanlyWithEveryPartWired) {
    StartScene();
    // Anything above Info fails the test here, so a broken reference in the shipped scene shows up
    // with its log text.
    for (const auto& line : engine::Log::Captured())
        EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
    EXPECT_EQ(world_->activeScene().buildIndex(), 1);

    ASSERT_TRUE(LevelManager::Instance);
    EXPECT_EQ(LevelManager::Instance->levelSettingsList.size(), 10u);
    ASSERT_TRUE(GameManager::Instance);
    EXPECT_GE(GameManager::Instance->AiCars.size(), 3u);
    for (const auto& traffic : GameManager::Instance->AiCars)
        EXPECT_NE(traffic.get(), nullptr) << traffic.path();
    ASSERT_TRUE(Level::Instance) << "level 1 loaded";
    ASSERT_TRUE(LevelManager::Instance->instantiatedCar);

    // Ten sources, each with its clip, through the mixer's sound group, silent until played.
    using S = game::SoundManager;
    // Pointers to members, so one loop can check all ten sources through the same S::Find lookup.
    for (S::Source source :
         {&S::btnClickSource, &S::gameFailSource, &S::gameWinSource, &S::brakeSource,
          &S::carContinuousMoveSource, &S::checkPointHitSource, &S::carHitBlastSound,
          &S::cashPaymentWin, &S::timeSoundSource, &S::passengerSoundSource}) {
        engine::AudioSource* s = S::Find(source);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->clip) << s->gameObject().name();
        EXPECT_EQ(s->output.groupName(), "Sound") << s->gameObject().name();
        EXPECT_FALSE(s->isPlaying()) << s->gameObject().name();
    }
    EXPECT_TRUE(S::Find(&S::carContinuousMoveSource)->loop);

    // The camera keeps its offset from the car.
    ASSERT_TRUE(game::FollowLookAt::Instance);
    const glm::vec3 car = LevelManager::Instance->instantiatedCar->transform().position();
    const glm::vec3 camera = game::FollowLookAt::Instance->transform().position();
    // The offset has to match in all three axes, as this is the length of the difference between
    // the real and the expected offset.
    EXPECT_NEAR(glm::distance(camera - car, glm::vec3(0, 12.5f, -11.f)), 0.f, 1e-3f);
    EXPECT_NE(game::FollowLookAt::Instance->gameObject().FindComponent("CameraShake"), nullptr);

    // Every screen reference is set, and every button calls something.
    UIManager& ui = Ui();
    for (bool set : {bool(ui.gameFailPanel), bool(ui.gameWinPanel), bool(ui.settingPanel),
                     bool(ui.rewardedCashPanel), bool(ui.carSelectionPanel), bool(ui.bottomRect),
                     bool(ui.settingRect), bool(ui.levelNumBarRect), bool(ui.tapToPlay),
                     bool(ui.mainCanvas), bool(ui.earnedCashText), bool(ui.winPanelNextBtn),
                     bool(ui.winPanel2XBtn), bool(ui.levelNumtext)}) {
        EXPECT_TRUE(set);
    }
    ASSERT_EQ(ui.cashTexts.size(), 2u) << "the main screen's and the car selection's";
    for (const auto& label : ui.cashTexts)
        EXPECT_EQ(label->text(), "50");
    auto* fail = ui.gameFailPanel->GetComponent<game::LevelFailManager>();
    ASSERT_NE(fail, nullptr);
    EXPECT_TRUE(fail->fillImage && fail->continueBtn && fail->countdownText);
    std::vector<engine::Button*> buttons;
    world_->ForEachRoot([&](engine::GameObject& root) {
        for (engine::Button* b : root.GetComponentsInChildren<engine::Button>(true))
            buttons.push_back(b);
    });
    EXPECT_GE(buttons.size(), 8u);
    for (engine::Button* b : buttons)
        EXPECT_TRUE(Wired(b->onClick)) << b->gameObject().path();
    auto* hold = Widget<engine::HoldArea>("Canvas/MainScreen/HoldArea");
    ASSERT_NE(hold, nullptr);
    EXPECT_TRUE(Wired(hold->onPointerDown));
    EXPECT_TRUE(Wired(hold->onPointerUp));

    // Start-up: the start event, the level label and the panels closed.
    EXPECT_EQ(CountEvents("Level_1_Start"), 1);
    EXPECT_EQ(ui.levelNumtext->text(), "Level 1");
    EXPECT_EQ(ui._instantiatedLevel.get(), Level::Instance.get());
    EXPECT_FALSE(ui.gameWinPanel->activeSelf());
    EXPECT_FALSE(ui.gameFailPanel->activeSelf());
    EXPECT_FALSE(ui.carSelectionPanel->activeSelf());
    EXPECT_FALSE(ui.settingPanel->activeSelf());
}

// ---- Hold and release ----

TEST_F(GameSceneTest, HoldingDrivesSlidesTheStartScreenAwayOnceAndReleasingBrakes) {
    StartScene();
    UIManager& ui = Ui();
    const glm::vec2 bottomStart = ui.bottomRect->anchoredPosition();
    ASSERT_TRUE(Input().Press("Canvas/MainScreen/HoldArea"));
    // Long enough for the slides to finish, since the exact hidden positions are checked below.
    Run(1.1);
    EXPECT_GT(RoadTime(), 0.f);
    EXPECT_TRUE(ui.isAnimated);
    EXPECT_FLOAT_EQ(ui.bottomRect->anchoredPosition().y, UIManager::BottomRectHiddenY);
    EXPECT_FLOAT_EQ(ui.bottomRect->anchoredPosition().x, bottomStart.x);
    EXPECT_FLOAT_EQ(ui.settingRect->anchoredPosition().x, UIManager::SettingRectHiddenX);
    EXPECT_FLOAT_EQ(ui.levelNumBarRect->anchoredPosition().y, UIManager::LevelNumBarHiddenY);
    EXPECT_FALSE(ui.tapToPlay->activeSelf());

    ASSERT_TRUE(Input().Release("Canvas/MainScreen/HoldArea"));
    Run(1.2);
    // Taken after 1.2 seconds of braking and compared with a value half a second later, so any
    // remaining creep would show.
    const float stopped = RoadTime();
    Run(0.5);
    EXPECT_FLOAT_EQ(RoadTime(), stopped) << "braked to a stop";

    // A second hold drives again without restarting the slides.
    ui.levelNumBarRect->SetAnchoredPositionY(0.f);
    ASSERT_TRUE(Input().Press("Canvas/MainScreen/HoldArea"));
    Run(0.5);
    EXPECT_GT(RoadTime(), stopped);
    // The bar was put back by hand before this hold. A restarted slide would have moved it, so an
    // unchanged 0 proves that the slides ran once.
    EXPECT_FLOAT_EQ(ui.levelNumBarRect->anchoredPosition().y, 0.f);
}

TEST_F(GameSceneTest, AHoldBeforeTheLevelIsReadyOnlySlidesTheDecorations) {
    // No frame runs after the load, so the controller exists but has no level yet. HoldDown is
    // then called directly to hit that gap.
    ASSERT_TRUE(world_->LoadSceneNow("Game"));
    UIManager& ui = Ui();
    ASSERT_FALSE(ui._instantiatedLevel);
    ui.HoldDown();
    EXPECT_TRUE(ui.isAnimated);
    ui.HoldUp();
    Run(1.1);
    EXPECT_FALSE(ui.tapToPlay->activeSelf());
    EXPECT_EQ(RoadTime(), 0.f) << "the press did not reach the run controller";
    EXPECT_EQ(RunController().currentSpeedMultiplier, 0.f);
}

TEST_F(GameSceneTest, HoldsWhileTheGameIsPausedDoNothing) {
    StartScene();
    // Nothing but the state is changed, so the scene itself is intact and the missing response
    // must come from the pause.
    GameManager::Instance->currentState = GameState::GamePause;
    const glm::vec2 bottom = Ui().bottomRect->anchoredPosition();
    ASSERT_TRUE(Input().Press("Canvas/MainScreen/HoldArea"));
    Run(0.5);
    ASSERT_TRUE(Input().Release("Canvas/MainScreen/HoldArea"));
    Run(0.5);
    EXPECT_EQ(RoadTime(), 0.f);
    EXPECT_FALSE(Ui().isAnimated) << "the start tweens do not run either";
    EXPECT_EQ(Ui().bottomRect->anchoredPosition(), bottom);
    EXPECT_TRUE(Ui().tapToPlay->activeSelf());
}

// ---- Win panel ----

TEST_F(GameSceneTest, NextStoresTheNextLevelAddsFiftyAndReloads) {
    StartScene();
    GameManager::Instance->GameWin();
    ASSERT_TRUE(Ui().gameWinPanel->activeSelf());
    EXPECT_EQ(provider_->interstitialShows, 1) << "the win asks for an interstitial";
    // Fetched now because the reload replaces the panel; it is read again before the next frame
    // runs, while the old button still exists.
    engine::Button* doubled = Ui().winPanel2XBtn.get();

    Tap("Canvas/WinPanel/Window/NextButton");
    // The stored level counts from 0 while the label and the event count from 1, so storing 1
    // brings up Level 2.
    EXPECT_EQ(GlobalValues::LevelNum(), 1);
    EXPECT_EQ(GlobalValues::LevelNumText(), 1);
    EXPECT_EQ(GlobalValues::Cash(), 100);
    EXPECT_FALSE(doubled->interactable());
    EXPECT_EQ(Widget<engine::Text>("Canvas/WinPanel/Window/EarnedCash/EarnedCashText")->text(),
              "50");
    EXPECT_EQ(provider_->rewardShows, 0);

    Run(0.1);  // the reload happens at the end of the frame
    EXPECT_FALSE(Ui().gameWinPanel->activeSelf()) << "a fresh screen";
    EXPECT_EQ(CountEvents("Level_2_Start"), 1);
    EXPECT_EQ(Ui().levelNumtext->text(), "Level 2");
    EXPECT_EQ(CashLabel(), "100");
    ASSERT_TRUE(Input().Press("Canvas/MainScreen/HoldArea"));
    Run(0.5);
    EXPECT_GT(RoadTime(), 0.f) << "the new screen drives the new level";
}

// Two fingers on the button land in the same frame, before the reload.
TEST_F(GameSceneTest, TwoNextTapsInOneFrameAdvanceOneLevelAndPayOnce) {
    StartScene();
    GameManager::Instance->GameWin();
    Tap("Canvas/WinPanel/Window/NextButton");
    // The reload waits for the end of the frame, so the old panel is still there to receive this
    // tap. Paying twice would give 150 instead of 100, and advancing twice would store level 2.
    Tap("Canvas/WinPanel/Window/NextButton");
    EXPECT_EQ(GlobalValues::LevelNum(), 1);
    EXPECT_EQ(GlobalValues::LevelNumText(), 1);
    EXPECT_EQ(GlobalValues::Cash(), 100);
    Run(0.1);
    EXPECT_EQ(Ui().levelNumtext->text(), "Level 2");
    EXPECT_TRUE(Ui().winPanelNextBtn->interactable()) << "the next win panel is fresh";
}

TEST_F(GameSceneTest, AReloadedScreenWaitsForItsOwnLevel) {
    GlobalValues::levelInstantiated = true;  // left over from the previous level
    ASSERT_TRUE(world_->LoadSceneNow("Game"));
    engine::GameObject* loader = &LevelManager::Instance->gameObject();
    // The screen starts before the loader has made the level.
    loader->SetActive(false);
    // With the loader off there is no level to adopt, so a controller that relied on the leftover
    // flag alone would be caught here.
    Run(0.1);
    EXPECT_FALSE(Ui()._instantiatedLevel);
    loader->SetActive(true);
    Run(0.1);
    ASSERT_TRUE(Level::Instance);
    EXPECT_EQ(Ui()._instantiatedLevel.get(), Level::Instance.get());
}

TEST_F(GameSceneTest, TheDoubledRewardPaysOneHundredOnlyAfterTheVideo) {
    StartScene();
    GameManager::Instance->GameWin();
    Tap("Canvas/WinPanel/Window/DoubleRewardButton");
    ASSERT_EQ(provider_->rewardShows, 1);
    EXPECT_FALSE(provider_->otherCallbacksGiven) << "only on complete";
    Run(0.2);
    EXPECT_EQ(GlobalValues::Cash(), 50) << "nothing before the video completes";
    EXPECT_TRUE(Ui().winPanelNextBtn->interactable());
    EXPECT_EQ(GlobalValues::LevelNum(), 0);

    provider_->FinishReward();
    // 50 at the start plus 100. The values up to the cash label are read before the next frame,
    // since the reload that follows replaces the labels.
    EXPECT_EQ(GlobalValues::Cash(), 150);
    EXPECT_EQ(CountEvents("Rewarded_Ad_Show_DoubleReward"), 1);
    EXPECT_EQ(GlobalValues::LevelNum(), 1);
    EXPECT_EQ(GlobalValues::LevelNumText(), 1);
    EXPECT_EQ(Ui().earnedCashText->text(), "100");
    EXPECT_FALSE(Ui().winPanelNextBtn->interactable());
    EXPECT_EQ(CashLabel(), "150");
    Run(0.1);
    EXPECT_EQ(CountEvents("Level_2_Start"), 1);
}

TEST_F(GameSceneTest, AnUnfinishedDoublingVideoLeavesThePlainRewardUsable) {
    StartScene();
    GameManager::Instance->GameWin();
    Tap("Canvas/WinPanel/Window/DoubleRewardButton");
    Run(0.5);
    Tap("Canvas/WinPanel/Window/NextButton");
    // Just the plain 50 was added. If the video's completion also counted, the check after it
    // would read 200.
    EXPECT_EQ(GlobalValues::Cash(), 100);
    Run(0.1);
    provider_->FinishReward();  // a late completion reaches a screen that is gone
    EXPECT_EQ(GlobalValues::Cash(), 100);
    EXPECT_EQ(GlobalValues::LevelNum(), 1);
}

TEST_F(GameSceneTest, WithoutARewardedVideoTheDoubledRewardGrantsNothing) {
    StartScene();
    // Turns off rewarded videos alone; the interstitial asked for by the win stays available.
    provider_->rewardReady = false;
    GameManager::Instance->GameWin();
    Tap("Canvas/WinPanel/Window/DoubleRewardButton");
    Run(0.5);
    EXPECT_EQ(GlobalValues::Cash(), 50);
    EXPECT_TRUE(Ui().winPanelNextBtn->interactable());
    EXPECT_TRUE(Ui().gameWinPanel->activeSelf());
}

// ---- Fail panel ----

TEST_F(GameSceneTest, RetryReloadsTheSameLevelAndLogsTheInterstitialOnlyWhenItCompletes) {
    StartScene();
    // Differs from the starting 50, so the check after the reload can tell kept cash from reset
    // cash.
    GlobalValues::SetCash(70);
    Crash();
    // The fail panel opens with a delay after the crash, and this waits it out.
    Run(0.8);
    ASSERT_TRUE(Ui().gameFailPanel->activeSelf());
    Tap("Canvas/FailPanel/Window/RetryButton");
    EXPECT_EQ(provider_->interstitialShows, 1);
    Run(0.1);
    EXPECT_FALSE(Ui().gameFailPanel->activeSelf()) << "reloaded without waiting for the ad";
    EXPECT_EQ(GlobalValues::LevelNum(), 0);
    EXPECT_EQ(GlobalValues::Cash(), 70);
    EXPECT_EQ(CountEvents("Level_1_Start"), 2);
    EXPECT_EQ(CountEvents("Interstitial_Ad_Show_LevelFail"), 0);
    // The provider survived the reload, so the callback it kept from the old screen can still log
    // the event.
    provider_->FinishInterstitial();
    EXPECT_EQ(CountEvents("Interstitial_Ad_Show_LevelFail"), 1);
}

TEST_F(GameSceneTest, AReviveResumesTheTrafficHidesTheHitCarAndWaitsForTheNextHold) {
    StartScene();
    ASSERT_TRUE(Input().Press("Canvas/MainScreen/HoldArea"));
    // Drives far enough that stepping back by 0.02 still lands on the road, which the check on
    // revivePoint confirms.
    Run(1.5);
    engine::GameObject* hit = Crash();
    const float crashAt = RoadTime();
    const float revivePoint = crashAt - 0.02f;
    ASSERT_GT(revivePoint, 0.f);
    Run(0.8);
    ASSERT_TRUE(Ui().gameFailPanel->activeSelf());
    // Released before the revive, so no hold from the old run is left to move the car while the
    // test expects it to stand.
    ASSERT_TRUE(Input().Release("Canvas/MainScreen/HoldArea"));
    for (const auto& car : LevelManager::Instance->_instantiatedAiSpawnCars)
        EXPECT_FALSE(car->GetComponent<engine::SplineAnimator>()->IsPlaying());

    Tap("Canvas/FailPanel/Window/ContinueButton");
    ASSERT_EQ(provider_->rewardShows, 1);
    Run(0.3);
    EXPECT_TRUE(Ui().gameFailPanel->activeSelf()) << "nothing before the video completes";

    EXPECT_EQ(CountEvents("Rewarded_Ad_Show_Revive"), 0);
    provider_->FinishReward();
    EXPECT_EQ(CountEvents("Rewarded_Ad_Show_Revive"), 1) << "the maker's report counts it";
    EXPECT_FALSE(Ui().gameFailPanel->activeSelf());
    EXPECT_EQ(State(), GameState::GameResume);
    for (const auto& car : LevelManager::Instance->_instantiatedAiSpawnCars)
        EXPECT_TRUE(car->GetComponent<engine::SplineAnimator>()->IsPlaying());
    EXPECT_FALSE(hit->activeSelf()) << "the car that was hit is gone";
    EXPECT_NEAR(RoadTime(), revivePoint, 1e-5f);
    Run(1.0);
    EXPECT_NEAR(RoadTime(), revivePoint, 1e-5f) << "standing until a hold";
    EXPECT_EQ(GlobalValues::Cash(), 50);

    ASSERT_TRUE(Input().Press("Canvas/MainScreen/HoldArea"));
    Run(0.5);
    // The margin is far above the 1e-5 tolerance used before, so passing it means real driving.
    EXPECT_GT(RoadTime(), revivePoint + 0.005f);

    // A second crash opens the panel with ten fresh seconds and a usable continue button.
    Crash();
    Run(0.8);
    ASSERT_TRUE(Ui().gameFailPanel->activeSelf());
    // The label holds 10 for the first second, and the panel has been open for less than that.
    EXPECT_EQ(Widget<engine::Text>("Canvas/FailPanel/Window/Timer/CountdownText")->text(), "10");
    EXPECT_TRUE(Widget<engine::Button>("Canvas/FailPanel/Window/ContinueButton")->interactable());
}

TEST_F(GameSceneTest, OnceTheCountdownHasRunOutOnlyRetryIsLeft) {
    StartScene();
    Crash();
    // 0.8 seconds for the panel to open and 10.1 for the countdown to pass its ten.
    Run(0.8 + 10.1);
    Tap("Canvas/FailPanel/Window/ContinueButton");
    EXPECT_EQ(provider_->rewardShows, 0);
    Tap("Canvas/FailPanel/Window/RetryButton");
    Run(0.1);
    EXPECT_FALSE(Ui().gameFailPanel->activeSelf());
    EXPECT_EQ(CountEvents("Level_1_Start"), 2);
}

TEST_F(GameSceneTest, ASkippedReviveVideoLeavesTheRunFailed) {
    StartScene();
    Crash();
    Run(0.8);
    // Cleared after the crash, so the panel opens as usual and just the video is missing.
    provider_->rewardReady = false;
    Tap("Canvas/FailPanel/Window/ContinueButton");
    Run(0.5);
    EXPECT_TRUE(Ui().gameFailPanel->activeSelf());
    for (const auto& car : LevelManager::Instance->_instantiatedAiSpawnCars)
        EXPECT_FALSE(car->GetComponent<engine::SplineAnimator>()->IsPlaying());
}

// ---- Main screen ----

TEST_F(GameSceneTest, TheCarSelectionScreenHidesTheMainScreenAndGivesItBack) {
    StartScene();
    UIManager& ui = Ui();
    Tap("Canvas/MainScreen/BottomRect/CarSelectionButton");
    EXPECT_TRUE(ui.carSelectionPanel->activeSelf());
    // The main screen is hidden through its widget group. All three values matter, since a
    // transparent group can still take touches unless the other two are off.
    EXPECT_EQ(ui.mainCanvas->alpha(), 0.f);
    EXPECT_FALSE(ui.mainCanvas->interactable());
    EXPECT_FALSE(ui.mainCanvas->blocksRaycasts());
    Tap("Canvas/CarSelectionPanel/CloseButton");
    EXPECT_FALSE(ui.carSelectionPanel->activeSelf());
    EXPECT_EQ(ui.mainCanvas->alpha(), 1.f);
    EXPECT_TRUE(ui.mainCanvas->interactable());
    EXPECT_TRUE(ui.mainCanvas->blocksRaycasts());
}

TEST_F(GameSceneTest, TheSettingsButtonOpensTheSettingsPanel) {
    StartScene();
    Tap("Canvas/MainScreen/SettingRect/SettingsButton");
    EXPECT_TRUE(Ui().settingPanel->activeSelf());
}

TEST_F(GameSceneTest, AddCashStoresAndShowsTheSumOnEveryLabel) {
    StartScene();
    Ui().AddCash(25);
    EXPECT_EQ(GlobalValues::Cash(), 75);
    for (const auto& label : Ui().cashTexts)
        EXPECT_EQ(label->text(), "75");
    Ui().cashTexts.clear();
    Ui().AddCash(5);
    EXPECT_EQ(GlobalValues::Cash(), 80) << "stored even with no label";
}

TEST_F(GameSceneTest, ASecondScreenControllerRemovesItself) {
    StartScene();
    UIManager* first = UIManager::Instance.get();
    // The second controller sits on its own object with none of its references set, and had it
    // started, a second start event would give it away.
    engine::GameObject::Create("Other")->AddComponent<UIManager>();
    Run(0.1);
    EXPECT_EQ(UIManager::Instance.get(), first);
    EXPECT_EQ(CountEvents("Level_1_Start"), 1) << "the removed one never started";
}

}  // namespace
