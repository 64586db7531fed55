#pragma once

#include <vector>

#include "engine/system.h"

namespace engine {

class SplineAnimator;

// Advances the enabled spline animators once per frame, in the animation phase, by game time.
class SplineAnimatorSystem : public System {
  public:
    void Add(SplineAnimator* animator);
    void Remove(SplineAnimator* animator);
    void Animate() override;

  private:
    std::vector<SplineAnimator*> animators_;
};

}  // namespace engine
