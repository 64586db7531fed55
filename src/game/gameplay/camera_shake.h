#pragma once

#include "engine/component.h"
#include "engine/routine.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// Jitters its object's local position for a while, then puts it back exactly.
class CameraShake : public engine::Component {
  public:
    // Each frame while the time lasts: start + (x, y, 0), x then y uniform in [-1, 1] × magnitude.
    engine::Routine Shake(float duration, float magnitude);

    static void Describe(engine::TypeBuilder<CameraShake>& t);
};

}  // namespace game
