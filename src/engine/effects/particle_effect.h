#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/component.h"
#include "engine/random.h"

namespace engine {

template <class T>
class TypeBuilder;

// One live particle, in world space; size and colour are its current ones, for drawing.
struct Particle {
    glm::vec3 position{0.f};
    glm::vec3 velocity{0.f};
    float age = 0.f;
    float lifetime = 1.f;
    float size = 1.f;
    glm::vec4 color{1.f};
};

// A CPU particle emitter that the renderer draws as billboards. Particles leave from the object's
// position along its up axis, spread in a cone, and live on in world space when the object moves.
// An emission cycle lasts `duration`; a looping effect starts a new cycle at once, a one-shot
// effect stops emitting and plays until its last particle has died.
class ParticleEffect : public Component {
  public:
    float duration = 5.f;  // seconds of one emission cycle
    bool loop = true;
    bool playOnAwake = true;    // plays each time it becomes enabled
    float emissionRate = 10.f;  // particles per second while emitting
    int burstCount = 0;         // particles at the start of each cycle
    int maxParticles = 200;
    float startLifetime = 1.f;  // seconds
    float startSpeed = 2.f;     // units per second
    float startSize = 0.3f;     // units; eases linearly to endSize over a particle's life
    float endSize = 0.3f;
    glm::vec4 startColor{1.f};  // eases linearly to endColor over a particle's life
    glm::vec4 endColor{1.f, 1.f, 1.f, 0.f};
    float spreadAngle = 25.f;  // degrees from the up axis
    float gravity = 0.f;       // units per second squared, downwards in world space
    int seed = 1;              // the same seed gives the same particles on every play

    // Starts emitting from the start of a cycle; nothing when already playing or inactive.
    void Play();
    // Stops emitting; the particles already out live on.
    void Stop();
    void Clear() { particles_.clear(); }
    // From Play until Stop, or until a one-shot effect's cycle has ended and its particles died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    // Seconds into the current cycle.
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }

    // Moves time on by dt seconds: ages, moves and removes particles, then emits.
    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<ParticleEffect>& t);

  private:
    void Emit(int count);

    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0.f;
    float emissionDebt_ = 0.f;  // fraction of a particle owed to the next step
    Random random_{1};
    std::vector<Particle> particles_;
};

}  // namespace engine
