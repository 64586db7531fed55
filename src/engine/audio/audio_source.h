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
    // The voice as it sounds at real time `now` in a world whose sound is muted or not, into a
    // voice kept from an earlier frame (its clip is then shared already); false, with the voice
    // untouched, when the source is silent. The system's walk over its sources each frame, which
    // reads the clock and the world's mute once for all of them.
    bool WriteVoice(double now, bool worldMuted, AudioVoice& voice) const {
        const double elapsed = now - startTime_;
        double length;
        if (!Sounds(elapsed, length)) return false;
        FillVoice(elapsed, length, worldMuted, voice);
        return true;
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<AudioSource>& t);

  private:
    double Elapsed() const;
    // Whether the source sounds `elapsed` seconds after its start, with its clip's length (most
    // sources are silent most of the time: the frame's walk asks this of every one, inline).
    bool Sounds(double elapsed, double& length) const {
        if (!playing_) return false;
        const AudioClip* c = clip.get();
        if (!c) return false;
        length = c->length();
        if (length <= 0.0) return false;
        return loop || elapsed < length;
    }
    void FillVoice(double elapsed, double length, bool worldMuted, AudioVoice& voice) const;
    // Seconds into a sounding clip of this length.
    double Position(double elapsed, double length) const;
    float Gain(bool worldMuted) const;

    bool playing_ = false;
    double startTime_ = 0.0;
    uint64_t voiceId_ = 0;
    bool warnedNoClip_ = false;
};

}  // namespace engine
