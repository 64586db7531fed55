#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/enabled_list.h"

namespace engine {

class AudioMixer;
class AudioSource;
class HeadlessAudioBackend;

// The world's sound: its enabled sources, its instances of mixer assets and the backend that the
// playing voices go to each frame. Headless until a front-end sets a device backend.
class AudioSystem {
  public:
    AudioSystem();
    ~AudioSystem();

    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }
    // The recorder when the backend is headless, else null.
    HeadlessAudioBackend* headless();

    // This world's instance of a mixer asset ("Audio/GameMixer.json"), loaded on first use; null
    // (after one error line) when it cannot be loaded.
    AudioMixer* Mixer(std::string_view path) { return SharedMixer(path).get(); }
    const std::shared_ptr<AudioMixer>& SharedMixer(std::string_view path);

    // Enabled sources on active objects, in the order they were enabled.
    const std::vector<AudioSource*>& sources() const { return sources_.items(); }

    // Silences every source, those enabled meanwhile too, until the matching Unmute, leaving each
    // source's volume as it was designed. Mutes nest.
    void Mute() { ++mutes_; }
    void Unmute() {
        if (mutes_ > 0) --mutes_;
    }
    bool muted() const { return mutes_ > 0; }

    // After LateUpdate: hands the frame's voices to the backend.
    void SubmitVoices();

    // Called by AudioSource.
    void Add(AudioSource& source) { sources_.Add(source); }
    void Remove(AudioSource& source) { sources_.Remove(source); }
    uint64_t NextVoiceId() { return ++lastVoiceId_; }

  private:
    std::unique_ptr<AudioBackend> backend_;
    std::map<std::string, std::shared_ptr<AudioMixer>, std::less<>> mixers_;
    EnabledList<AudioSource> sources_;
    std::vector<AudioVoice> voices_;
    uint64_t lastVoiceId_ = 0;
    int mutes_ = 0;
};

}  // namespace engine
