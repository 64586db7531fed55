#include "engine/effects/effects_system.h"

#include <algorithm>

#include "engine/effects/animation_controller.h"
#include "engine/effects/particle_effect.h"
#include "engine/world.h"

namespace engine {
namespace {

template <class T>
void AddOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

template <class T>
void RemoveFrom(std::vector<T*>& list, T& item) {
    list.erase(std::remove(list.begin(), list.end(), &item), list.end());
}

}  // namespace

void EffectsSystem::Animate() {
    const float dt = static_cast<float>(World::Current().deltaTime());
    // Simulating touches no component list, so the lists cannot change during the walk.
    for (ParticleEffect* effect : particles_)
        effect->Simulate(dt);
    for (AnimationController* controller : animators_)
        controller->Advance(dt);
}

void EffectsSystem::Add(ParticleEffect& effect) {
    AddOnce(particles_, effect);
}
void EffectsSystem::Remove(ParticleEffect& effect) {
    RemoveFrom(particles_, effect);
}
void EffectsSystem::Add(AnimationController& controller) {
    AddOnce(animators_, controller);
}
void EffectsSystem::Remove(AnimationController& controller) {
    RemoveFrom(animators_, controller);
}

}  // namespace engine
