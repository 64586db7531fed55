/*
 * Checks that the sound controller keeps three places in step: the stored switches, the mixer
 * levels and the haptics that are let through. The stored switches are read on the first tick,
 * after which the change methods write to the store and, for music and sound, to the mixer. A
 * stored 1 means paused and gives a mixer level of -80; other values, or no value, mean on and
 * give 0. The tests read back the store, the mixer and the headless haptics backend rather than
 * trusting the controller's own fields.
 */
#include "game/feedback/game_sfx_controller.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "engine/app.h"
#include "engine/audio/audio_mixer.h"
#include "engine/game_object.h"
#include "engine/hooks.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "platform/haptics.h"
#include "platform/headless_haptics_backend.h"
#include "support/fresh_run.h"
#include "support/temp_folder.h"

namespace {

using game::GameSfxController;
using State = GameSfxController::GameSfxState;
using platform::HapticPreset;

class GameSfxControllerTest : public ::testing::Test {
  protected:
    // The controller as the splash scene has it, after its first frame.
    GameSfxController* Start() {
        GameSfxController* sfx = Create();
        engine::World::Current().Tick(1.0 / 60);
        return sfx;
    }
    // Stops short of a tick, so a test can look at the controller before it has read the store.
    // The mixer is assigned here because that first tick already sets levels on it.
    GameSfxController* Create() {
        auto* sfx =
            engine::GameObject::Create("GameSfxController")->AddComponent<GameSfxController>();
        sfx->audioMixer = engine::AudioMixerRef("Audio/GameMixer.json");
        return sfx;
    }
    // 999 marks a parameter the mixer does not have. It lies outside the levels used here, so a
    // missing parameter fails the comparison instead of passing as 0.
    static float Mixer(const GameSfxController& sfx, const char* parameter) {
        return sfx.audioMixer->GetFloat(parameter).value_or(999.f);
    }
    // Asking for the key first keeps "never written" apart from a stored 0.
    static std::optional<int> Stored(std::string_view key) {
        if (!engine::Prefs::HasKey(key)) return std::nullopt;
        return engine::Prefs::GetInt(key);
    }
    // Taking the list also empties it, so each call returns only what was played since the last
    // one. The cast holds only while the headless backend is the one installed.
    static std::vector<HapticPreset> Played() {
        return static_cast<platform::HeadlessHapticsBackend&>(platform::Haptics::Backend())
            .TakePlayed();
    }

    // The order of these members matters: the run opens its store inside the folder, and the world
    // needs the run. Destruction goes the other way, so the world ends first and the folder last.
    test::TempFolder data_;
    test::FreshRun run_{data_.path(), test::FreshRunOptions().OpenPrefs()};
    engine::World world_;
};

TEST_F(GameSfxControllerTest, FreshDeviceEverythingOnAndNothingStored) {
    GameSfxController* sfx = Create();
    EXPECT_EQ(GameSfxController::Instance.get(), sfx);
    // Being in the persistent scene keeps the controller out of the scenes that come and go.
    EXPECT_EQ(sfx->gameObject().scene(), &world_.persistentScene());
    // Until the stored switches are read, everything reads off.
    EXPECT_EQ(sfx->gameMusicSfx, State::Pause);
    EXPECT_EQ(sfx->gameSoundSfx, State::Pause);
    EXPECT_EQ(sfx->gameVibration, State::Pause);
    // A vibration asked for before the first tick is dropped, since the switch still reads as
    // paused.
    sfx->HeavyVibration();
    EXPECT_TRUE(Played().empty());

    world_.Tick(1.0 / 60);
    EXPECT_EQ(sfx->gameMusicSfx, State::UnPause);
    EXPECT_EQ(sfx->gameSoundSfx, State::UnPause);
    EXPECT_EQ(sfx->gameVibration, State::UnPause);
    EXPECT_TRUE(sfx->vibrationStatus());
    EXPECT_EQ(Mixer(*sfx, "Music"), 0.f);
    EXPECT_EQ(Mixer(*sfx, "Sound"), 0.f);
    // The defaults are applied without being written. The optionals are tested for having a value,
    // so even a stored 0 would fail here.
    EXPECT_FALSE(Stored("Music") || Stored("Sound") || Stored("Vibration"));
    EXPECT_FALSE(engine::Log::Contains("Music Paused"));
}

TEST_F(GameSfxControllerTest, StoredSwitchesAreApplied) {
    struct Case {
        std::map<std::string, int> stored;
        State music, sound, vibration;
        bool musicPausedLine;
    };
    const std::vector<Case> cases = {
        {{{"Music", 1}}, State::Pause, State::UnPause, State::UnPause, true},
        {{{"Sound", 1}}, State::UnPause, State::Pause, State::UnPause, false},
        {{{"Vibration", 1}}, State::UnPause, State::UnPause, State::Pause, false},
        // Anything but 1 reads as on.
        {{{"Music", 2}, {"Sound", 0}, {"Vibration", 5}},
         State::UnPause,
         State::UnPause,
         State::UnPause,
         false},
        {{{"Music", 1}, {"Sound", 1}, {"Vibration", 1}},
         State::Pause,
         State::Pause,
         State::Pause,
         true},
    };
    for (const Case& c : cases) {
        // A new world gives each case a controller that has not yet read its switches. The store
        // and the captured log are shared between cases, so they are emptied by hand, and the
        // store is filled before Start() ticks.
        engine::World world;
        engine::Prefs::DeleteAll();
        engine::Log::ClearCaptured();
        std::string label;
        for (const auto& [key, value] : c.stored) {
            engine::Prefs::SetInt(key, value);
            label += key + "=" + std::to_string(value) + " ";
        }
        SCOPED_TRACE(label);
        GameSfxController* sfx = Start();
        EXPECT_EQ(sfx->gameMusicSfx, c.music);
        EXPECT_EQ(sfx->gameSoundSfx, c.sound);
        EXPECT_EQ(sfx->gameVibration, c.vibration);
        EXPECT_EQ(Mixer(*sfx, "Music"), c.music == State::Pause ? -80.f : 0.f);
        EXPECT_EQ(Mixer(*sfx, "Sound"), c.sound == State::Pause ? -80.f : 0.f);
        EXPECT_EQ(sfx->vibrationStatus(), c.vibration == State::UnPause);
        // Only pausing the music writes this line; a paused sound or vibration switch does not.
        EXPECT_EQ(engine::Log::Contains("Music Paused"), c.musicPausedLine);
        sfx->MediumVibration();
        EXPECT_EQ(Played().size(), c.vibration == State::UnPause ? 1u : 0u);
    }
}

TEST_F(GameSfxControllerTest, AudioSwitchesSetTheMixerAndStoreTheState) {
    GameSfxController* sfx = Start();
    sfx->ChangeGameSoundState(State::Pause);
    EXPECT_EQ(Mixer(*sfx, "Sound"), -80.f);
    EXPECT_EQ(Stored("Sound"), 1);
    EXPECT_EQ(sfx->gameSoundSfx, State::UnPause) << "the caller sets the state field";
    sfx->ChangeGameMusicState(State::Pause);
    EXPECT_EQ(Mixer(*sfx, "Music"), -80.f);
    EXPECT_EQ(Stored("Music"), 1);
    // Changing the music must leave the sound level where the earlier call put it.
    EXPECT_EQ(Mixer(*sfx, "Sound"), -80.f);

    sfx->ChangeGameSoundState(State::UnPause);
    sfx->ChangeGameMusicState(State::UnPause);
    EXPECT_EQ(Mixer(*sfx, "Sound"), 0.f);
    EXPECT_EQ(Mixer(*sfx, "Music"), 0.f);
    // Switching back on stores 2 instead of removing the key. That reads as on at the next start,
    // because only 1 means paused.
    EXPECT_EQ(Stored("Sound"), 2);
    EXPECT_EQ(Stored("Music"), 2);
    EXPECT_FALSE(Stored("Vibration"));

    // The stored state survives the store's reopening, as on the next start.
    engine::Prefs::Close();
    engine::Prefs::Open(data_.path());
    EXPECT_EQ(Stored("Music"), 2);
}

TEST_F(GameSfxControllerTest, VibrationSwitchGatesEveryPreset) {
    GameSfxController* sfx = Start();
    const std::vector<std::pair<const char*, HapticPreset>> operations = {
        {"SelectionVibration", HapticPreset::Selection},
        {"SuccessVibration", HapticPreset::Success},
        {"WarningVibration", HapticPreset::Warning},
        {"FailureVibration", HapticPreset::Failure},
        {"RigidVibration", HapticPreset::RigidImpact},
        {"SoftVibration", HapticPreset::SoftImpact},
        {"LightVibration", HapticPreset::LightImpact},
        {"MediumVibration", HapticPreset::MediumImpact},
        {"HeavyVibration", HapticPreset::HeavyImpact},
    };
    auto playAll = [&] {
        // Calling by name also checks that each operation can be reached by the name that wiring
        // uses.
        for (const auto& [op, preset] : operations)
            sfx->Call(op);
    };

    sfx->ChangeGameVibrationState(State::Pause);
    EXPECT_EQ(Stored("Vibration"), 1);
    EXPECT_FALSE(sfx->vibrationStatus());
    playAll();
    EXPECT_TRUE(Played().empty());

    sfx->ChangeGameVibrationState(State::UnPause);
    EXPECT_EQ(Stored("Vibration"), 2);
    playAll();
    std::vector<HapticPreset> expected;
    for (const auto& [op, preset] : operations)
        expected.push_back(preset);
    // Compares the order as well as the presets. The calls made while paused must not turn up here
    // late, which would make the list longer than nine.
    EXPECT_EQ(Played(), expected);
}

TEST_F(GameSfxControllerTest, OutOfRangeStateChangesNothingAndReachesTheLog) {
    GameSfxController* sfx = Start();
    // Leaves the stored values at 1, 2 and 1, so writing any of the bad values below would show.
    sfx->ChangeGameSoundState(State::Pause);
    sfx->ChangeGameMusicState(State::UnPause);
    sfx->ChangeGameVibrationState(State::Pause);
    using Change = void (GameSfxController::*)(State);
    const std::vector<std::pair<const char*, Change>> changes = {
        {"sound", &GameSfxController::ChangeGameSoundState},
        {"music", &GameSfxController::ChangeGameMusicState},
        {"vibration", &GameSfxController::ChangeGameVibrationState},
    };
    // The lambda copies the member pointer under its own name because C++17 does not let a lambda
    // capture a structured binding directly.
    for (const auto& [what, change] : changes) {
        // The stored states are 1 and 2, so 0 and 3 are the nearest values outside them; -1 covers
        // the negative side.
        for (int value : {0, 3, -1}) {
            SCOPED_TRACE(std::string(what) + " " + std::to_string(value));
            engine::Log::ClearCaptured();
            // The boundary every widget event and hook runs inside.
            engine::Guarded("settings",
                            [&, change = change] { (sfx->*change)(static_cast<State>(value)); });
            // Stops the test here if the count is wrong, so that back() is not called on an empty
            // list.
            ASSERT_EQ(engine::Log::ErrorCount(), 1);
            const std::string& line = engine::Log::Captured().back().text;
            EXPECT_NE(line.find("'state'"), std::string::npos) << line;
            EXPECT_NE(line.find("Actual value was " + std::to_string(value) + "."),
                      std::string::npos)
                << line;
            EXPECT_EQ(Mixer(*sfx, "Sound"), -80.f);
            EXPECT_EQ(Mixer(*sfx, "Music"), 0.f);
            EXPECT_EQ(Stored("Sound"), 1);
            EXPECT_EQ(Stored("Music"), 2);
            EXPECT_EQ(Stored("Vibration"), 1);
            EXPECT_FALSE(sfx->vibrationStatus());
        }
    }
}

TEST_F(GameSfxControllerTest, CustomValueSetsTheMixerOnlyUntilTheNextSwitch) {
    GameSfxController* sfx = Start();
    sfx->ChangeGameMusicWithCustomValue(-20.f);
    sfx->Call("ChangeGameSoundWithCustomValue", -20.f);
    EXPECT_EQ(Mixer(*sfx, "Music"), -20.f);
    EXPECT_EQ(Mixer(*sfx, "Sound"), -20.f);
    // A custom level touches only the mixer: no key is written and the state field stays as it
    // was.
    EXPECT_FALSE(Stored("Music") || Stored("Sound"));
    EXPECT_EQ(sfx->gameMusicSfx, State::UnPause);

    // The music is already on, yet the call still sets the level, taking it from -20 to 0.
    // CheckGameSfxState() does the same for the sound from its switch, which has no stored value
    // and so counts as on.
    sfx->ChangeGameMusicState(State::UnPause);
    EXPECT_EQ(Mixer(*sfx, "Music"), 0.f);
    sfx->CheckGameSfxState();
    EXPECT_EQ(Mixer(*sfx, "Sound"), 0.f);
}

}  // namespace
