/*
 * Keeps the music, sound and vibration switches in step between the stored settings and what the
 * player hears and feels. At Start the stored values are read and applied, music and sound as
 * mixer levels and vibration as a flag tested before a haptic preset plays. Later changes go the
 * other way: the new state is checked, applied, then stored. For audio, one string serves as both
 * settings key and mixer parameter name, so the two must stay equal.
 */
#include "game/feedback/game_sfx_controller.h"

#include <stdexcept>
#include <string>

#include "engine/audio/audio_field_codecs.h"
#include "engine/audio/audio_mixer.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/reflection.h"
#include "platform/haptics.h"

namespace game {
namespace {

using State = GameSfxController::GameSfxState;

// The enumeration has no member 0 and nothing beyond UnPause.
void CheckStateArgument(State state) {
    if (state == State::Pause || state == State::UnPause) return;
    throw std::out_of_range(
        "Specified argument was out of the range of valid values. (Parameter 'state') Actual "
        "value was " +
        std::to_string(static_cast<int32_t>(state)) + ".");
}

}  // namespace

void GameSfxController::Awake() {
    Instance = this;
    engine::GameObject::DontDestroyOnLoad(&gameObject());
}

void GameSfxController::Start() {
    CheckGameSfxState();
}

// A missing key reads as 0, which is neither state, so a fresh installation starts with all three
// switches on.
GameSfxController::GameSfxState GameSfxController::StoredState(std::string_view key) {
    return engine::Prefs::GetInt(key, 0) == 1 ? State::Pause : State::UnPause;
}

// Can be run again at any time, since it rebuilds the state fields, the mixer levels and the
// haptics gate from the store. A level set through a custom value is replaced by it.
void GameSfxController::CheckGameSfxState() {
    gameMusicSfx = StoredState(MusicKey);
    if (gameMusicSfx == State::Pause) {
        SetMixer(MusicKey, OffDecibels);
        engine::Log::Info("Music Paused");
    } else {
        SetMixer(MusicKey, OnDecibels);
    }

    gameSoundSfx = StoredState(SoundKey);
    SetMixer(SoundKey, gameSoundSfx == State::Pause ? OffDecibels : OnDecibels);

    gameVibration = StoredState(VibrationKey);
    _vibrationStatus = gameVibration == State::UnPause;
}

void GameSfxController::ChangeAudioState(std::string_view key, GameSfxState state) {
    // Checked first, so that a bad value throws before the mixer or the store is touched.
    CheckStateArgument(state);
    SetMixer(key, state == State::Pause ? OffDecibels : OnDecibels);
    // Stores the enumerator's own number, 1 for Pause or 2 for UnPause, which StoredState turns
    // back into the same state.
    engine::Prefs::SetInt(key, static_cast<int32_t>(state));
}

void GameSfxController::ChangeGameSoundState(GameSfxState state) {
    ChangeAudioState(SoundKey, state);
}

void GameSfxController::ChangeGameMusicState(GameSfxState state) {
    ChangeAudioState(MusicKey, state);
}

void GameSfxController::ChangeGameVibrationState(GameSfxState state) {
    CheckStateArgument(state);
    _vibrationStatus = state == State::UnPause;
    engine::Prefs::SetInt(VibrationKey, static_cast<int32_t>(state));
}

// Holds until the next sound state change or CheckGameSfxState, both of which set the parameter
// back to the on or off level.
void GameSfxController::ChangeGameSoundWithCustomValue(float range) {
    SetMixer(SoundKey, range);
}

void GameSfxController::ChangeGameMusicWithCustomValue(float range) {
    SetMixer(MusicKey, range);
}

void GameSfxController::SetMixer(std::string_view parameter, float decibels) {
    // Without a mixer the level is skipped, but ChangeAudioState still stores the switch.
    if (engine::AudioMixer* mixer = audioMixer.get()) mixer->SetFloat(parameter, decibels);
}

// The gate starts closed, so no preset plays until CheckGameSfxState or ChangeGameVibrationState
// has opened it.
void GameSfxController::Vibrate(platform::HapticPreset preset) {
    if (_vibrationStatus) platform::Haptics::Play(preset);
}

void GameSfxController::Describe(engine::TypeBuilder<GameSfxController>& t) {
    t.Field("audioMixer", &GameSfxController::audioMixer)
        .Op("CheckGameSfxState", &GameSfxController::CheckGameSfxState)
        .Op("ChangeGameSoundWithCustomValue", &GameSfxController::ChangeGameSoundWithCustomValue)
        .Op("ChangeGameMusicWithCustomValue", &GameSfxController::ChangeGameMusicWithCustomValue)
        .Op("SelectionVibration", &GameSfxController::SelectionVibration)
        .Op("SuccessVibration", &GameSfxController::SuccessVibration)
        .Op("WarningVibration", &GameSfxController::WarningVibration)
        .Op("FailureVibration", &GameSfxController::FailureVibration)
        .Op("RigidVibration", &GameSfxController::RigidVibration)
        .Op("SoftVibration", &GameSfxController::SoftVibration)
        .Op("LightVibration", &GameSfxController::LightVibration)
        .Op("MediumVibration", &GameSfxController::MediumVibration)
        .Op("HeavyVibration", &GameSfxController::HeavyVibration);
}

}  // namespace game
