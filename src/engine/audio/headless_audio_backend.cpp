/*
 * Returns the plays gathered so far and leaves none behind.
 */
#include "engine/audio/headless_audio_backend.h"

#include <utility>

namespace engine {

std::vector<PlayedSound> HeadlessAudioBackend::TakePlayed() {
    return std::exchange(played_, {});
}

}  // namespace engine
