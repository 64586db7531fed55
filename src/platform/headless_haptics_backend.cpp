/*
 * Copies out the presets past the taken mark, then moves the mark to the end.
 */
#include "platform/headless_haptics_backend.h"

namespace platform {

std::vector<HapticPreset> HeadlessHapticsBackend::TakePlayed() {
    std::vector<HapticPreset> fresh(played_.begin() + static_cast<std::ptrdiff_t>(taken_),
                                    played_.end());
    taken_ = played_.size();
    return fresh;
}

}  // namespace platform
