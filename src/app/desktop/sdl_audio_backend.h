#pragma once

#include <SDL.h>

#include <memory>

#include "app/audio/voice_mixer.h"
#include "engine/audio/audio_backend.h"

namespace app {

// Sound through SDL's default output device: the frame's voices go to a mixer that the device's
// callback pulls from. Without a device it stays silent after one warning line.
class SdlAudioBackend : public engine::AudioBackend {
  public:
    SdlAudioBackend();
    ~SdlAudioBackend() override;

    void Played(const engine::PlayedSound&) override {}
    void Submit(const std::vector<engine::AudioVoice>& voices, double time) override;

    bool open() const { return device_ != 0; }

  private:
    static void Callback(void* self, Uint8* stream, int bytes);

    bool initialized_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<VoiceMixer> mixer_;
};

}  // namespace app
