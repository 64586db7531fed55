#pragma once

#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/recent_record.h"

namespace engine {

// Plays nothing but keeps what would be heard: the latest play requests (a bounded record) and
// the voices of the latest frame. Tests and the script driver read it.
class HeadlessAudioBackend : public AudioBackend {
  public:
    void Played(const PlayedSound& sound) override { played_.Add(sound); }
    void Submit(const std::vector<AudioVoice>& voices, double /*time*/) override {
        voices_ = voices;
    }

    // Play requests since the previous take, oldest first.
    std::vector<PlayedSound> TakePlayed() { return played_.TakeNew(); }
    // The latest play requests, taken or not, oldest first.
    const std::vector<PlayedSound>& played() const { return played_.all(); }
    const std::vector<AudioVoice>& voices() const { return voices_; }

  private:
    RecentRecord<PlayedSound> played_;
    std::vector<AudioVoice> voices_;
};

}  // namespace engine
