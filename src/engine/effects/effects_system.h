#pragma once

#include <vector>

#include "engine/enabled_list.h"

namespace engine {

class AnimationController;
class ParticleEffect;

// Advances the world's enabled particle effects and animation controllers once per frame, in
// game time, after routines. The renderer reads the lists.
class EffectsSystem {
  public:
    void Animate();

    const std::vector<ParticleEffect*>& particleEffects() const { return particles_.items(); }
    const std::vector<AnimationController*>& animationControllers() const {
        return animators_.items();
    }

    // Called by the components as they are enabled and disabled.
    void Add(ParticleEffect& effect) { particles_.Add(effect); }
    void Remove(ParticleEffect& effect) { particles_.Remove(effect); }
    void Add(AnimationController& controller) { animators_.Add(controller); }
    void Remove(AnimationController& controller) { animators_.Remove(controller); }

  private:
    EnabledList<ParticleEffect> particles_;
    EnabledList<AnimationController> animators_;
};

}  // namespace engine
