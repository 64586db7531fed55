#pragma once

#include <glm/glm.hpp>
#include <string>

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

    // The operation "Shake" of design-time wiring and the script driver, which pass one argument:
    // "DURATION MAGNITUDE" in seconds and units. A shake already running is replaced, from the
    // place it started at. Throws std::invalid_argument for anything but two finite numbers.
    void StartShake(const std::string& durationAndMagnitude);

    static void Describe(engine::TypeBuilder<CameraShake>& t);

  private:
    engine::RoutineHandle shaking_;
    glm::vec3 rest_{0.f};
};

}  // namespace game
