#pragma once

#include <SDL.h>

#include "platform/haptics_backend.h"

namespace app {

// Haptic presets as rumble on the first game controller that can rumble; without one they are
// felt nowhere.
class SdlHapticsBackend : public platform::HapticsBackend {
  public:
    SdlHapticsBackend();
    ~SdlHapticsBackend() override;

    void Play(platform::HapticPreset preset) override;

  private:
    SDL_GameController* Controller();

    bool initialized_ = false;
    SDL_GameController* controller_ = nullptr;
};

}  // namespace app
