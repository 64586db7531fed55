/*
 * Steps a world by hand and checks the ten-second countdown of the fail panel. Activating the
 * panel starts the countdown afresh; each frame then moves the label and the radial fill, a tick
 * sounds when the shown second changes, and the continue button is disabled once the time is up.
 * Game time drives all of this, so tests choose the frame length to land on exact values. The last
 * test covers a separate component that hides a car display while the reward panel is open.
 */
#include "game/screens/level_fail_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/headless_audio_backend.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "game/gameplay/sound_manager.h"
#include "game/screens/on_enable_reward_panel.h"
#include "support/silent_sound.h"

namespace {

using game::LevelFailManager;

constexpr double kFrame = 1.0 / 60;

// The fail panel (hidden, as it ships) with its three widgets, and the tick sound.
class LevelFailManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::Log::ClearCaptured();
        auto* sounds =
            engine::GameObject::Create("SoundManager")->AddComponent<game::SoundManager>();
        sounds->timeSoundSource = test::AddSilentSound(*sounds, "TimeTick", 0.1);

        panel_ = engine::GameObject::Create("FailPanel");
        // Hidden while the references are filled in, so the countdown first starts when a test
        // calls Show.
        panel_->SetActive(false);
        fail_ = panel_->AddComponent<LevelFailManager>();
        fill_ =
            engine::GameObject::Create("Fill", &panel_->transform())->AddComponent<engine::Image>();
        fill_->setFillMethod(engine::Image::FillMethod::Radial360);
        // Neither empty nor full, so a later 0 proves that showing the panel resets the fill.
        fill_->setFillAmount(0.7f);
        button_ = engine::GameObject::Create("Continue", &panel_->transform())
                      ->AddComponent<engine::Button>();
        label_ = engine::GameObject::Create("Countdown", &panel_->transform())
                     ->AddComponent<engine::Text>();
        fail_->fillImage = fill_;
        fail_->continueBtn = button_;
        fail_->countdownText = label_;
    }

    // Shows the panel at the end of a frame of `dt` (its first step counts that frame).
    void Show(double dt = kFrame) {
        world_.Tick(dt);
        panel_->SetActive(true);
    }
    // Empties the record of played sounds, so each call counts the ticks since the one before. One
    // test calls it just to discard old ticks.
    int Ticks() {
        return static_cast<int>(
            world_.GetSystem<engine::AudioSystem>().headless()->TakePlayed().size());
    }

    engine::World world_;
    engine::GameObject* panel_ = nullptr;
    LevelFailManager* fail_ = nullptr;
    engine::Image* fill_ = nullptr;
    engine::Button* button_ = nullptr;
    engine::Text* label_ = nullptr;
};

TEST_F(LevelFailManagerTest, TenSecondsAtSixtyFramesTickTenTimesAndEndOnZero) {
    Show();
    std::vector<std::string> shown{label_->text()};
    int ticks = Ticks();
    // Show has already counted one frame. The 700 limit in the loop keeps the test from hanging if
    // the button is never disabled.
    int frames = 1;
    while (button_->interactable() && frames < 700) {
        world_.Tick(kFrame);
        ++frames;
        shown.push_back(label_->text());
        ticks += Ticks();
    }
    ASSERT_FALSE(button_->interactable());
    EXPECT_NEAR(frames, 601, 1) << "disabled one frame after the time ran out";
    // The label rounds the remaining time up: after 59 frames about 9.02 seconds are left, which
    // still reads 10.
    for (int i = 0; i < 59; ++i)
        EXPECT_EQ(shown[static_cast<size_t>(i)], "10") << "frame " << i;
    EXPECT_EQ(shown[shown.size() - 2], "0") << "0 on the last frame of the countdown";
    // One tick for each change of the label, from 10 to 9 down to 1 to 0.
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(fill_->fillAmount(), 1.f);
    for (int i = 0; i < 60; ++i)
        world_.Tick(kFrame);
    EXPECT_EQ(Ticks(), 0) << "the countdown has ended";
    EXPECT_FALSE(button_->interactable());
}

TEST_F(LevelFailManagerTest, ALongFrameSkipsSecondsWithOneTick) {
    Show(0.0);
    EXPECT_EQ(label_->text(), "10");
    EXPECT_EQ(fill_->fillAmount(), 0.f);
    EXPECT_EQ(Ticks(), 0);
    // From 10 to 7.5 seconds left, the label jumps to 8 without showing 9 and the two steps share
    // one tick; the fill is 2.5 / 10.
    world_.Tick(2.5);
    EXPECT_EQ(label_->text(), "8");
    EXPECT_FLOAT_EQ(fill_->fillAmount(), 0.25f);
    EXPECT_EQ(Ticks(), 1);
    EXPECT_TRUE(button_->interactable());
}

TEST_F(LevelFailManagerTest, StoppedGameTimeHoldsTheCountdown) {
    Show(0.0);
    for (int i = 0; i < 120; ++i)
        world_.Tick(0.0);
    EXPECT_EQ(label_->text(), "10");
    EXPECT_EQ(fill_->fillAmount(), 0.f);
    EXPECT_EQ(Ticks(), 0);
    EXPECT_TRUE(button_->interactable());
}

TEST_F(LevelFailManagerTest, HidingStopsItAndShowingAgainStartsTenFreshSeconds) {
    Show();
    for (int i = 0; i < 7 * 60; ++i)
        world_.Tick(kFrame);
    // The frame from Show plus 420 more leave about 2.98 seconds, rounded up to 3.
    EXPECT_EQ(label_->text(), "3");
    panel_->SetActive(false);  // a completed revive
    // Long enough to use up the remaining time, so the button staying usable proves that a hidden
    // panel does not count.
    for (int i = 0; i < 10 * 60; ++i)
        world_.Tick(kFrame);
    EXPECT_TRUE(button_->interactable());
    Ticks();

    Show(0.0);  // the next crash
    EXPECT_EQ(label_->text(), "10");
    EXPECT_EQ(fill_->fillAmount(), 0.f);
    world_.Tick(1.0);
    EXPECT_EQ(label_->text(), "9");
    EXPECT_EQ(Ticks(), 1);
    EXPECT_TRUE(button_->interactable());
}

// The revive video plays over the panel while game time runs, so the countdown can run out under
// it; the revive still comes, and the next crash's ten seconds must offer the button again.
TEST_F(LevelFailManagerTest, AReviveAfterTheTimeRanOutLeavesTheNextCountdownUsable) {
    Show();
    for (int i = 0; i < 11 * 60; ++i)
        world_.Tick(kFrame);
    ASSERT_FALSE(button_->interactable());
    panel_->SetActive(false);  // the revive video completes late

    Show(0.0);  // the next crash
    EXPECT_EQ(label_->text(), "10");
    EXPECT_TRUE(button_->interactable());
    for (int i = 0; i < 11 * 60; ++i)
        world_.Tick(kFrame);
    EXPECT_FALSE(button_->interactable()) << "and its own time runs out as before";
}

TEST_F(LevelFailManagerTest, TheRewardPanelHidesItsCarDisplayWhileShown) {
    engine::GameObject* car = engine::GameObject::Create("CarDisplay");
    engine::GameObject* reward = engine::GameObject::Create("RewardPanel");
    reward->SetActive(false);
    reward->AddComponent<game::OnEnableRewardPanel>()->carParent = car;
    // The second round proves that hiding and restoring works again after the first time.
    for (int i = 0; i < 2; ++i) {
        reward->SetActive(true);
        EXPECT_FALSE(car->activeSelf());
        reward->SetActive(false);
        EXPECT_TRUE(car->activeSelf());
    }
}

}  // namespace
