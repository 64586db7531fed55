#pragma once

#include <cstddef>
#include <vector>

#include "platform/haptics_backend.h"

namespace platform {

// Keeps every preset played, for tests and the script driver's state lines.
class HeadlessHapticsBackend : public HapticsBackend {
  public:
    void Play(HapticPreset preset) override { played_.push_back(preset); }

    const std::vector<HapticPreset>& played() const { return played_; }
    // The presets played since the previous call.
    std::vector<HapticPreset> TakePlayed();

  private:
    std::vector<HapticPreset> played_;
    size_t taken_ = 0;
};

}  // namespace platform
