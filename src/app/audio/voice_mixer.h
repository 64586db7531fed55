#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace app {

// Mixes the voices that the game reports each frame into an output stream, on the device's
// thread: each clip resampled to the output rate, at the gain its source and mixer groups give
// it (ramped over a buffer so changes do not click), looping voices wrapped. A voice keeps its
// own play position from the moment it appears; one that leaves the frame's list stops.
class VoiceMixer {
  public:
    VoiceMixer(int rate, int channels);

    // Main thread: the voices that sound now.
    void Update(const std::vector<engine::AudioVoice>& voices);
    // Device thread: writes `frames` interleaved frames, clipped to [-1, 1].
    void Mix(float* out, int frames);

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    size_t voiceCount();

  private:
    struct Playing {
        uint64_t id;
        std::shared_ptr<const engine::AudioClip> clip;
        double frame;  // position in the clip's sample frames
        float gain;
        float appliedGain;  // where the last buffer's ramp ended
        bool loop;
        bool done;
    };

    int rate_;
    int channels_;
    std::mutex mutex_;
    std::vector<Playing> playing_;
};

}  // namespace app
