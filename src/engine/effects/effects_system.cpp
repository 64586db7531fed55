#include "engine/effects/effects_system.h"

#include "engine/effects/animation_controller.h"
#include "engine/effects/particle_effect.h"
#include "engine/world.h"

namespace engine {

void EffectsSystem::Animate() {
    const float dt = static_cast<float>(World::Current().deltaTime());
    // Simulating enables or disables nothing, so the lists cannot change during the walk.
    for (ParticleEffect* effect : particles_.items())
        effect->Simulate(dt);
    for (AnimationController* controller : animators_.items())
        controller->Advance(dt);
}

}  // namespace engine
