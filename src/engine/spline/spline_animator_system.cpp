#include "engine/spline/spline_animator_system.h"

#include <algorithm>

#include "engine/spline/spline_animator.h"
#include "engine/world.h"

namespace engine {

void SplineAnimatorSystem::Add(SplineAnimator* animator) {
    animators_.push_back(animator);
}

void SplineAnimatorSystem::Remove(SplineAnimator* animator) {
    std::erase(animators_, animator);
}

void SplineAnimatorSystem::Animate() {
    const float dt = static_cast<float>(World::Current().deltaTime());
    for (SplineAnimator* animator : animators_)
        animator->Advance(dt);
}

}  // namespace engine
