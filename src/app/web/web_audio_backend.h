#pragma once

#include <memory>

#include "app/audio/voice_mixer.h"
#include "engine/audio/audio_backend.h"

namespace app {

// Sound through the page's Web Audio context: the frame's voices go to the shared mixer, which a
// script processor node pulls from on the page's own thread. Browsers start the context
// suspended until the player's first touch or key; the page resumes it then.
class WebAudioBackend : public engine::AudioBackend {
  public:
    WebAudioBackend();
    ~WebAudioBackend() override;
    WebAudioBackend(const WebAudioBackend&) = delete;
    WebAudioBackend& operator=(const WebAudioBackend&) = delete;

    void Played(const engine::PlayedSound&) override {}
    void Submit(const std::vector<engine::AudioVoice>& voices, double time) override;

    // The script processor's pull: `frames` interleaved frames into `out`.
    static void Mix(float* out, int frames);

  private:
    std::unique_ptr<VoiceMixer> mixer_;
};

}  // namespace app
