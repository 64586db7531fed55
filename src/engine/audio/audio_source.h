#pragma once

#include "engine/audio/asset_ref.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer_ref.h"
#include "engine/component.h"

namespace engine {

template <class T>
class TypeBuilder;

// Plays one clip, in real time, through an optional mixer group. Its playing state is kept here,
// not by the output device, so every front-end sees the same isPlaying.
class AudioSource : public Component {
  public:
    AssetRef<AudioClip> clip;
    AudioMixerRef output;  // "Audio/GameMixer.json#Sound"; empty plays straight out
    float volume = 1.f;    // 0 to 1
    bool mute = false;     // plays on, unheard
    bool loop = false;
    bool playOnAwake = true;  // plays each time it becomes enabled

    // Starts the clip from its beginning, also when it is playing already.
    void Play();
    void Stop();
    // From Play until the clip's length has passed, or until Stop for a looping clip.
    bool isPlaying() const;
    // Seconds into the clip.
    double time() const;
    // What the listener gets: volume, mute, the world's mute and the output group's gain
    // through its parents.
    float gain() const;
    AudioVoice voice() const;
    // voice() into a voice kept from an earlier frame (its clip is then shared already).
    void WriteVoice(AudioVoice& voice) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<AudioSource>& t);

  private:
    double Elapsed() const;

    bool playing_ = false;
    double startTime_ = 0.0;
    uint64_t voiceId_ = 0;
    bool warnedNoClip_ = false;
};

}  // namespace engine
