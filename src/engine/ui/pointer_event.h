#pragma once

#include <glm/glm.hpp>

namespace engine {

// One pointer input from the host: a finger or the mouse, in screen pixels (origin top-left,
// y down). Each finger keeps its id from press to release.
struct PointerEvent {
    enum class Phase { Press, Move, Release };

    Phase phase = Phase::Press;
    glm::vec2 position{0.f};
    int pointerId = 0;
};

}  // namespace engine
