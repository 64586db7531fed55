#pragma once

#include "platform/haptic_preset.h"

namespace platform {

// What actually makes the device vibrate (or records that it would have).
class HapticsBackend {
  public:
    virtual ~HapticsBackend() = default;
    virtual void Play(HapticPreset preset) = 0;
};

}  // namespace platform
