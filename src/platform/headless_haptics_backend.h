#pragma once

#include <vector>

#include "engine/recent_record.h"
#include "platform/haptics_backend.h"

namespace platform {

// Keeps the latest presets played (a bounded record), for tests and the script driver's state
// lines.
class HeadlessHapticsBackend : public HapticsBackend {
  public:
    void Play(HapticPreset preset) override { played_.Add(preset); }

    const std::vector<HapticPreset>& played() const { return played_.all(); }
    // The presets played since the previous call.
    std::vector<HapticPreset> TakePlayed() { return played_.TakeNew(); }

  private:
    engine::RecentRecord<HapticPreset> played_;
};

}  // namespace platform
