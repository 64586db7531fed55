#include "game/gameplay/simple_wheel_rotation.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/game_object.h"
#include "engine/prefetch.h"
#include "engine/reflection.h"
#include "engine/world.h"

namespace game {
namespace {

// q times the turn (c, s, 0, 0) about x: the terms of the full product that are not zero.
glm::quat TurnedAboutX(const glm::quat& q, float c, float s) {
    return glm::quat(q.w * c - q.x * s, q.w * s + q.x * c, q.y * c + q.z * s, q.z * c - q.y * s);
}

struct Turn {
    float c, s;  // of half the angle
};

// Every traffic car turns its wheels by the same angle in a frame: the turn's cosine and sine
// are worked out once for it.
Turn TurnFor(float degrees) {
    thread_local float lastDegrees = 0.f;
    thread_local Turn last{1.f, 0.f};
    if (degrees != lastDegrees) {
        const float half = glm::radians(degrees) * 0.5f;
        last = {std::cos(half), std::sin(half)};
        lastDegrees = degrees;
    }
    return last;
}

void Apply(engine::Transform& t, Turn turn) {
    t.setLocalRotation(TurnedAboutX(t.localRotation(), turn.c, turn.s));
}

}  // namespace

void SimpleWheelRotation::Spin(const std::vector<engine::Ref<engine::GameObject>>& wheels,
                               float degrees) {
    if (degrees == 0.f) return;          // a standing car
    const Turn turn = TurnFor(degrees);  // in a local: the wheels' stores could alias it otherwise
    for (const auto& wheel : wheels) {
        if (engine::GameObject* w = wheel.get()) Apply(w->transform(), turn);
    }
}

void SimpleWheelRotation::KeepWheels() {
    keptAt_ = engine::ObjectTable::Removals();
    keptAll_ = wheels.size() <= kKeptWheels;
    keptCount_ = 0;
    if (!keptAll_) return;
    for (const auto& wheel : wheels) {
        if (engine::GameObject* w = wheel.get()) kept_[keptCount_++] = &w->transform();
    }
}

void SimpleWheelRotation::Update() {
    const float degrees = rotationSpeed * static_cast<float>(engine::Time::deltaTime());
    if (keptAt_ != engine::ObjectTable::Removals()) KeepWheels();
    if (!keptAll_) return Spin(wheels, degrees);
    if (degrees == 0.f) return;
    const Turn turn = TurnFor(degrees);
    for (uint8_t i = 0; i < keptCount_; ++i)
        Apply(*kept_[i], turn);
}

void SimpleWheelRotation::PrefetchUpdate() const {
    if (keptAt_ != engine::ObjectTable::Removals()) return;  // what is kept may be gone
    for (uint8_t i = 0; i < keptCount_; ++i)
        engine::Prefetch(kept_[i]);
}

void SimpleWheelRotation::Describe(engine::TypeBuilder<SimpleWheelRotation>& t) {
    t.Field("wheels", &SimpleWheelRotation::wheels)
        .Field("rotationSpeed", &SimpleWheelRotation::rotationSpeed);
}

}  // namespace game
