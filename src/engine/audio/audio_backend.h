#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

// A clip that sounds now, as an output device needs it.
struct AudioVoice {
    uint64_t id = 0;  // new for every play, so a restarted clip is a new voice
    std::shared_ptr<const AudioClip> clip;
    double position = 0.0;  // seconds into the clip; wrapped for a looping voice
    float gain = 1.f;       // source volume, mute and the output group's gain through its parents
    bool loop = false;
};

// One play request of a source.
struct PlayedSound {
    std::string clip;    // clip name ("Brake")
    std::string source;  // path of the source's object
    std::string group;   // output mixer group, "" when the source plays straight out
    float gain = 1.f;    // gain when it started
    double time = 0.0;   // real time of the request
};

// Where sound goes: an output device, or a recorder for headless runs. Called on the main thread;
// a device that mixes on its own thread copies what it needs.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // A source started or restarted a clip.
    virtual void Played(const PlayedSound& sound) = 0;
    // Once per frame, after the frame's game code: every voice that sounds now, at real time
    // `time`. A voice missing from the list has stopped.
    virtual void Submit(const std::vector<AudioVoice>& voices, double time) = 0;
};

}  // namespace engine
