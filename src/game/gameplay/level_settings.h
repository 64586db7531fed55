#pragma once

#include "engine/curve.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace game {

// Per-level tuning of the run controller, kept in the level loader's design-time data:
//   {"transitionDuration": 1, "easeIn": [[0, 0], [0.5, 1]], "easeOut": [[0, 1], [0.5, 0]]}
struct LevelSettings {
    // Seconds to full speed on a straight road, and the length of the release brake.
    float transitionDuration = 1.f;
    // Copied into the run controller; the acceleration ramp itself is linear.
    engine::Curve easeIn = engine::Curve::DefaultEaseIn();
    // Brake profile: factor of the speed at the release over the brake's progress 0..1.
    engine::Curve easeOut = engine::Curve::DefaultEaseOut();

    static void Describe(engine::TypeBuilder<LevelSettings>& t);
};

}  // namespace game
