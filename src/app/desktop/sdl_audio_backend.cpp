/*
 * Opens SDL's default output device and feeds it from a VoiceMixer. Submit hands the mixer the
 * current voices, and SDL calls Callback from its own audio thread to pull mixed samples.
 */
#include "app/desktop/sdl_audio_backend.h"

#include <string>

#include "engine/log.h"

namespace app {

SdlAudioBackend::SdlAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::Warning(std::string("No sound: ") + SDL_GetError());
        return;
    }
    initialized_ = true;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The mixer must exist before the device can call back.
    mixer_ = std::make_unique<VoiceMixer>(want.freq, want.channels);
    // The sample format may not change, so SDL converts where the device differs and Callback can
    // count on floats.
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (!device_) {
        engine::Log::Warning(std::string("No sound: ") + SDL_GetError());
        return;
    }
    if (have.freq != want.freq || have.channels != want.channels) {
        // The lock keeps Callback out while the mixer it reads is replaced.
        SDL_LockAudioDevice(device_);
        mixer_ = std::make_unique<VoiceMixer>(have.freq, have.channels);
        SDL_UnlockAudioDevice(device_);
    }
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioBackend::~SdlAudioBackend() {
    // Closing ends the callbacks, so it comes before the mixer is destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
    if (initialized_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Submit(const std::vector<engine::AudioVoice>& voices, double) {
    if (device_) mixer_->Update(voices);
}

void SdlAudioBackend::Callback(void* self, Uint8* stream, int bytes) {
    auto* backend = static_cast<SdlAudioBackend*>(self);
    VoiceMixer& mixer = *backend->mixer_;
    // Bytes to frames: 8192 bytes are 2048 floats, or 1024 frames in stereo.
    const int frames = bytes / static_cast<int>(sizeof(float)) / mixer.channels();
    mixer.Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace app
