#pragma once

#include <memory>

#include "platform/haptic_preset.h"
#include "platform/haptics_backend.h"

namespace platform {

// The haptic feedback library: plays a preset on the current runtime's backend, a
// HeadlessHapticsBackend until a front-end installs another. Main thread only.
class Haptics {
  public:
    static void Play(HapticPreset preset);

    static HapticsBackend& Backend();
    // A null backend restores a fresh headless one.
    static void SetBackend(std::unique_ptr<HapticsBackend> backend);
};

}  // namespace platform
