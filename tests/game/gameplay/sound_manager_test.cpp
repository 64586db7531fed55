/*
 * Checks the level's sound manager by the sounds and haptic ticks it leaves behind. The playing
 * tests build the level scene, run a frame and discard what start-up played, so that the next take
 * holds only the output of the calls under test. The last test covers a level with no manager and
 * one with two.
 */
#include "game/gameplay/sound_manager.h"

#include <gtest/gtest.h>

#include "game/feedback/game_sfx_controller.h"
#include "game/gameplay/level_run_fixture.h"
#include "platform/haptics.h"
#include "platform/headless_haptics_backend.h"

namespace levelruntest {
namespace {

using game::GameSfxController;
using platform::HapticPreset;

std::vector<HapticPreset> Haptics() {
    // The cast is unchecked, so the headless backend must be the one installed. Taking also
    // empties the record, which is why a call with its result dropped works as a reset.
    return static_cast<platform::HeadlessHapticsBackend&>(platform::Haptics::Backend())
        .TakePlayed();
}

struct ClickCase {
    const char* name;
    bool feedback;        // a feedback module is there
    int storedVibration;  // 1 switches vibration off
    bool haptic;
};

class SoundManagerClickTest : public LevelRunTest,
                              public ::testing::WithParamInterface<ClickCase> {};

TEST_P(SoundManagerClickTest, PlaysTheClickThenARigidTickAsTheVibrationSwitchAllows) {
    engine::Prefs::SetInt("Vibration", GetParam().storedVibration);
    if (GetParam().feedback)
        engine::GameObject::Create("Feedback")->AddComponent<GameSfxController>();
    MakeScene();
    Frames(1);
    TakeSounds();
    Haptics();
    SoundManager::Instance->ButtonClickSound();
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"ButtonClick"});
    EXPECT_EQ(Haptics(), GetParam().haptic ? std::vector<HapticPreset>{HapticPreset::RigidImpact}
                                           : std::vector<HapticPreset>{});
}

// The last case stores 0, which allows vibration, so its missing tick can come only from the
// missing module; the click is still expected.
INSTANTIATE_TEST_SUITE_P(Switches, SoundManagerClickTest,
                         ::testing::Values(ClickCase{"VibrationOn", true, 0, true},
                                           ClickCase{"VibrationOff", true, 1, false},
                                           ClickCase{"NoFeedbackModule", false, 0, false}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(LevelRunTest, OutcomeSoundOperationsPlayTheirSources) {
    MakeScene();
    Frames(1);
    TakeSounds();
    SoundManager::Instance->GameFailSound();
    SoundManager::Instance->GameWinSound();
    SoundManager::Play(&SoundManager::passengerSoundSource);
    // Comparing whole lists also fails on a wrong order or an extra sound.
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"GameFail", "GameWin", "Passenger"}));
}

TEST_F(LevelRunTest, ASecondSoundManagerRemovesItselfAndAnAbsentOneIsSkipped) {
    EXPECT_EQ(SoundManager::Find(&SoundManager::brakeSource), nullptr);
    SoundManager::Play(&SoundManager::brakeSource);  // no manager: nothing
    MakeScene();
    SoundManager* first = SoundManager::Instance.get();
    auto* second = engine::GameObject::Create("Sounds2")->AddComponent<SoundManager>();
    (void)second;
    Frames(1);
    EXPECT_EQ(SoundManager::Instance.get(), first);
    // The object is looked up again by name because the component pointer may no longer be used
    // once the duplicate has removed itself.
    EXPECT_EQ(engine::World::Current().FindByName("Sounds2")->GetComponent<SoundManager>(),
              nullptr);
    EXPECT_NE(SoundManager::Find(&SoundManager::brakeSource), nullptr);
}

}  // namespace
}  // namespace levelruntest
