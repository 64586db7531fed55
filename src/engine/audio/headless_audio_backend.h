#pragma once

#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

// Plays nothing but keeps what would be heard: the play requests since they were last taken and
// the voices of the latest frame. Tests and the script driver read it.
class HeadlessAudioBackend : public AudioBackend {
  public:
    void Played(const PlayedSound& sound) override { played_.push_back(sound); }
    void Submit(const std::vector<AudioVoice>& voices, double /*time*/) override {
        voices_ = voices;
    }

    // Play requests since the previous take, oldest first.
    std::vector<PlayedSound> TakePlayed();
    const std::vector<PlayedSound>& played() const { return played_; }
    const std::vector<AudioVoice>& voices() const { return voices_; }

  private:
    std::vector<PlayedSound> played_;
    std::vector<AudioVoice> voices_;
};

}  // namespace engine
