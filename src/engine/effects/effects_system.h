#pragma once

#include <vector>

#include "engine/system.h"

namespace engine {

class AnimationController;
class ParticleEffect;

// Advances the world's enabled particle effects and animation controllers once per frame, in
// game time, after routines. The renderer reads the lists.
class EffectsSystem : public System {
  public:
    void Animate() override;

    const std::vector<ParticleEffect*>& particleEffects() const { return particles_; }
    const std::vector<AnimationController*>& animationControllers() const { return animators_; }

    // Called by the components as they are enabled and disabled.
    void Add(ParticleEffect& effect);
    void Remove(ParticleEffect& effect);
    void Add(AnimationController& controller);
    void Remove(AnimationController& controller);

  private:
    std::vector<ParticleEffect*> particles_;
    std::vector<AnimationController*> animators_;
};

}  // namespace engine
