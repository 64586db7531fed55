#pragma once

#include <vector>

namespace engine {

class GameObject;
class SplineAnimator;

// Advances the enabled spline animators once per frame, in the animation phase, by game time.
class SplineAnimatorSystem {
  public:
    void Add(SplineAnimator* animator);
    void Remove(SplineAnimator* animator);
    void Animate();

  private:
    std::vector<SplineAnimator*> animators_;
    std::vector<GameObject*> objects_;  // each animator's object, so the walk reads no header
};

}  // namespace engine
