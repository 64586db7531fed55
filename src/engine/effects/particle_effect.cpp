/*
 * Simulates a particle emitter on the CPU. Enabling registers the effect with the effects system,
 * whose per-frame step moves the live particles, drops the expired ones and then emits new ones.
 * Playing and emitting are separate flags: a one-shot effect stops emitting at the end of its
 * cycle but counts as playing until its last particle is gone. Emission draws from a generator
 * that is seeded anew on each play.
 */
#include "engine/effects/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/effects/effects_system.h"
#include "engine/reflection.h"
#include "engine/world.h"

namespace engine {

void ParticleEffect::Describe(TypeBuilder<ParticleEffect>& t) {
    t.Field("duration", &ParticleEffect::duration)
        .Field("loop", &ParticleEffect::loop)
        .Field("playOnAwake", &ParticleEffect::playOnAwake)
        .Field("emissionRate", &ParticleEffect::emissionRate)
        .Field("burstCount", &ParticleEffect::burstCount)
        .Field("maxParticles", &ParticleEffect::maxParticles)
        .Field("startLifetime", &ParticleEffect::startLifetime)
        .Field("startSpeed", &ParticleEffect::startSpeed)
        .Field("startSize", &ParticleEffect::startSize)
        .Field("endSize", &ParticleEffect::endSize)
        .Field("startColor", &ParticleEffect::startColor)
        .Field("endColor", &ParticleEffect::endColor)
        .Field("spreadAngle", &ParticleEffect::spreadAngle)
        .Field("gravity", &ParticleEffect::gravity)
        .Field("seed", &ParticleEffect::seed)
        .Op("Play", &ParticleEffect::Play)
        .Op("Stop", &ParticleEffect::Stop)
        .Op("Clear", &ParticleEffect::Clear);
}

void ParticleEffect::OnEnable() {
    World::Current().GetSystem<EffectsSystem>().Add(*this);
    if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
    // Stop has to clear the playing flag, because Play returns early while it is set and the next
    // enable would then start nothing.
    Stop();
    Clear();
    World::Current().GetSystem<EffectsSystem>().Remove(*this);
}

void ParticleEffect::Play() {
    if (playing_ || !isActiveAndEnabled()) return;
    playing_ = emitting_ = true;
    time_ = 0.f;
    emissionDebt_ = 0.f;
    random_ = Random(static_cast<uint64_t>(seed));
    Emit(burstCount);
}

void ParticleEffect::Stop() {
    playing_ = emitting_ = false;
}

// Old particles move before new ones are emitted, so a new particle is first seen at age 0 and at
// the emitter's position.
void ParticleEffect::Simulate(float dt) {
    if (!playing_ && particles_.empty()) return;  // stopped and cleared: nothing moves
    if (dt < 0.f) dt = 0.f;
    // The effect's settings in locals: stores into the particles could alias them otherwise, and
    // they would be read again for every particle.
    const float fall = gravity * dt;
    const float sizeFrom = startSize, sizeSpan = endSize - startSize;
    const glm::vec4 colorFrom = startColor, colorSpan = endColor - startColor;
    Particle* p = particles_.data();
    Particle* end = p + particles_.size();
    while (p != end) {
        p->age += dt;
        if (p->age >= p->lifetime) {
            *p = *--end;  // order does not matter to billboards
            continue;
        }
        // Velocity changes before position: from rest, with gravity 10 and dt 0.1, the velocity
        // becomes -1 and the particle drops 0.1 in this step.
        p->velocity.y -= fall;
        p->position += p->velocity * dt;
        const float u = p->age / p->lifetime;
        p->size = sizeFrom + sizeSpan * u;
        p->color = colorFrom + colorSpan * u;
        ++p;
    }
    particles_.resize(static_cast<size_t>(end - particles_.data()));

    if (emitting_) {
        // The lower bound keeps a zero or negative duration from becoming the divisor of fmod.
        const float cycle = std::max(duration, 1e-3f);
        float emitted = dt;  // the part of this step spent emitting
        time_ += dt;
        if (time_ >= cycle) {
            if (loop) {
                // With a cycle of 5, time 4.9 and dt 0.3 wrap to 0.2. A step longer than several
                // cycles still gives one burst.
                time_ = std::fmod(time_, cycle);
                Emit(burstCount);
            } else {
                // For a one-shot effect with the same numbers, 0.2 of the step lies past the end,
                // so only 0.1 of it emits.
                emitted -= time_ - cycle;
                time_ = cycle;
                emitting_ = false;
            }
        }
        // The fraction carries over so that low rates are not rounded away: at 10 per second, a
        // step of 0.25 owes 2.5, emits 2 and keeps 0.5, and the next such step emits 3.
        emissionDebt_ += std::max(emissionRate, 0.f) * emitted;
        const float whole = std::floor(emissionDebt_);
        emissionDebt_ -= whole;
        Emit(static_cast<int>(whole));
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleEffect::Emit(int count) {
    // Particles beyond the limit are dropped, not owed to a later step. The result can be negative
    // if the limit was lowered, which the next line catches.
    count = std::min(count, maxParticles - static_cast<int>(particles_.size()));
    if (count <= 0 || startLifetime <= 0.f) return;
    const glm::vec3 origin = transform().position();
    const glm::quat rotation = transform().rotation();
    const float spread = glm::radians(std::clamp(spreadAngle, 0.f, 180.f));
    for (int i = 0; i < count; ++i) {
        // The order and number of draws per particle decide what a given seed produces. A tilt of
        // 0 points along local up, and the direction has length 1 before the speed is applied.
        const float tilt = random_.Range(0.f, spread);
        const float around = random_.Range(0.f, glm::two_pi<float>());
        const glm::vec3 local(std::sin(tilt) * std::cos(around), std::cos(tilt),
                              std::sin(tilt) * std::sin(around));
        Particle p;
        p.position = origin;
        p.velocity = rotation * local * startSpeed;
        p.lifetime = startLifetime;
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

}  // namespace engine
