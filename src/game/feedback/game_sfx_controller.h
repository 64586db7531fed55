#pragma once

#include <cstdint>
#include <string_view>

#include "engine/audio/audio_mixer_ref.h"
#include "engine/component.h"
#include "engine/object.h"
#include "platform/haptic_preset.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// The player's sound, music and vibration switches: applied to the audio mixer, kept in the
// stored settings, and gating the haptic presets. Lives in the first scene, exactly once, and
// survives scene loads.
class GameSfxController : public engine::Component {
  public:
    enum class GameSfxState : int32_t { Pause = 1, UnPause = 2 };

    static constexpr std::string_view MusicKey = "Music";
    static constexpr std::string_view SoundKey = "Sound";
    static constexpr std::string_view VibrationKey = "Vibration";
    // Mixer levels of a switch that is on and off.
    static constexpr float OnDecibels = 0.f;
    static constexpr float OffDecibels = -80.f;

    inline static engine::Ref<GameSfxController> Instance;

    // Exposes the decibel parameters "Music" and "Sound".
    engine::AudioMixerRef audioMixer;
    // Pause until the stored switches are read.
    GameSfxState gameSoundSfx = GameSfxState::Pause;
    GameSfxState gameMusicSfx = GameSfxState::Pause;
    GameSfxState gameVibration = GameSfxState::Pause;

    // Reads the three stored switches and applies them.
    void CheckGameSfxState();
    // These set the mixer or the haptics gate and store the state; the caller sets the matching
    // state field. A value outside the enumeration throws std::out_of_range and changes nothing.
    void ChangeGameSoundState(GameSfxState state);
    void ChangeGameMusicState(GameSfxState state);
    void ChangeGameVibrationState(GameSfxState state);
    // Sets the mixer parameter directly, in dB; nothing is stored.
    void ChangeGameSoundWithCustomValue(float range);
    void ChangeGameMusicWithCustomValue(float range);

    void SelectionVibration() { Vibrate(platform::HapticPreset::Selection); }
    void SuccessVibration() { Vibrate(platform::HapticPreset::Success); }
    void WarningVibration() { Vibrate(platform::HapticPreset::Warning); }
    void FailureVibration() { Vibrate(platform::HapticPreset::Failure); }
    void RigidVibration() { Vibrate(platform::HapticPreset::RigidImpact); }
    void SoftVibration() { Vibrate(platform::HapticPreset::SoftImpact); }
    void LightVibration() { Vibrate(platform::HapticPreset::LightImpact); }
    void MediumVibration() { Vibrate(platform::HapticPreset::MediumImpact); }
    void HeavyVibration() { Vibrate(platform::HapticPreset::HeavyImpact); }

    // True when haptics may play.
    bool vibrationStatus() const { return _vibrationStatus; }

    void Awake() override;
    void Start() override;

    static void Describe(engine::TypeBuilder<GameSfxController>& t);

  private:
    // Reads a stored switch: 1 is off, anything else (or nothing stored) is on.
    static GameSfxState StoredState(std::string_view key);
    // The mixer level and stored value of one audio switch.
    void ChangeAudioState(std::string_view key, GameSfxState state);
    void SetMixer(std::string_view parameter, float decibels);
    void Vibrate(platform::HapticPreset preset);

    bool _vibrationStatus = false;
};

}  // namespace game
