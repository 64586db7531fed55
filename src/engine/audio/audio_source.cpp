/*
 * Keeps the playing state of one sound source and derives the rest from the clock. Play notes the
 * start time and takes a new voice id; whether the clip still sounds, and where it is, is worked
 * out from real time when asked. So playing_ stays true after a clip has run out, and isPlaying is
 * what tells. The source is listed with the world's audio system while enabled, and the system
 * collects its voice each frame.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_field_codecs.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_system.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("output", &AudioSource::output)
        .Field("volume", &AudioSource::volume)
        .Field("mute", &AudioSource::mute)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop);
}

void AudioSource::Awake() {
    // Decode now rather than on the first play, which may come in the middle of a drive.
    clip.get();
    if (!output.empty()) output.get();
}

void AudioSource::OnEnable() {
    World::Current().GetSystem<AudioSystem>().Add(*this);
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    // Otherwise playing_ would outlast the disabling, and a looping clip would sound again on the
    // next enable even with playOnAwake off.
    Stop();
    World::Current().GetSystem<AudioSystem>().Remove(*this);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source ('" + gameObject().path() + "')");
        return;
    }
    const AudioClip* c = clip.get();
    if (!c) {
        if (!warnedNoClip_)
            Log::Warning("AudioSource on '" + gameObject().path() + "' has no clip");
        warnedNoClip_ = true;
        return;
    }
    auto& system = World::Current().GetSystem<AudioSystem>();
    playing_ = true;
    startTime_ = World::Current().realTime();
    voiceId_ = system.NextVoiceId();

    // A muted play is reported too, with gain 0. The group stays "" when there is no mixer or it
    // lacks the named group.
    PlayedSound sound{c->name(), gameObject().path(), "", gain(), startTime_};
    if (const AudioMixer* mixer = output.get()) {
        const int group = output.GroupIn(*mixer);
        if (group >= 0)
            sound.group = mixer->groups()[static_cast<size_t>(group)].name;
        else
            Log::Warning("Audio mixer '" + mixer->name() + "' has no group '" + output.groupName() +
                         "' (source '" + gameObject().path() + "')");
    }
    system.backend().Played(sound);
}

void AudioSource::Stop() {
    playing_ = false;
}

double AudioSource::Elapsed() const {
    return World::Current().realTime() - startTime_;
}

// At 7 s a looping clip of 3 s is at 1 s. Sounds must have accepted the length first, as fmod by 0
// gives NaN.
double AudioSource::Position(double elapsed, double length) const {
    return loop ? std::fmod(elapsed, length) : elapsed;
}

bool AudioSource::isPlaying() const {
    double length;
    return playing_ && Sounds(Elapsed(), length);
}

double AudioSource::time() const {
    if (!playing_) return 0.0;
    const double elapsed = Elapsed();
    // Set only when Sounds returns true, so it is read only then.
    double length;
    return Sounds(elapsed, length) ? Position(elapsed, length) : 0.0;
}

float AudioSource::gain() const {
    World* world = World::CurrentOrNull();
    return Gain(world && world->GetSystem<AudioSystem>().muted());
}

float AudioSource::Gain(bool worldMuted) const {
    if (mute || worldMuted) return 0.f;
    // NaN would pass through the clamp, so it counts as silence. The group's gain comes after the
    // clamp and can lift the result above 1.
    float g = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f);
    if (const AudioMixerRef::Target out = output.target(); out.mixer && out.group >= 0)
        g *= out.mixer->GroupGain(out.group);
    return g;
}

// Sets every field, since the voice may still hold another source's values from the last frame.
void AudioSource::FillVoice(double elapsed, double length, bool worldMuted, AudioVoice& v) const {
    v.id = voiceId_;
    v.clip = clip.shared();
    v.position = Position(elapsed, length);
    v.gain = Gain(worldMuted);
    v.loop = loop;
}

}  // namespace engine
