#pragma once

#include "platform/haptics_backend.h"

namespace app {

// Haptic presets as navigator.vibrate patterns, where the browser has it (phones' Chrome and
// Firefox do; desktops and Safari ignore it).
class WebHapticsBackend : public platform::HapticsBackend {
  public:
    void Play(platform::HapticPreset preset) override;
};

}  // namespace app
