#include "game/gameplay/simple_wheel_rotation.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/game_object.h"
#include "engine/reflection.h"
#include "engine/world.h"

namespace game {
namespace {

// q times the turn (c, s, 0, 0) about x: the terms of the full product that are not zero.
glm::quat TurnedAboutX(const glm::quat& q, float c, float s) {
    return glm::quat(q.w * c - q.x * s, q.w * s + q.x * c, q.y * c + q.z * s, q.z * c - q.y * s);
}

}  // namespace

void SimpleWheelRotation::Spin(const std::vector<engine::Ref<engine::GameObject>>& wheels,
                               float degrees) {
    if (degrees == 0.f) return;  // a standing car
    // Every traffic car turns its wheels by the same angle in a frame: the turn's cosine and
    // sine are worked out once for it.
    thread_local float lastDegrees = 0.f, lastC = 1.f, lastS = 0.f;
    if (degrees != lastDegrees) {
        const float half = glm::radians(degrees) * 0.5f;
        lastC = std::cos(half);
        lastS = std::sin(half);
        lastDegrees = degrees;
    }
    // In locals: the wheels' stores could alias the kept figures otherwise.
    const float c = lastC, s = lastS;
    for (const auto& wheel : wheels) {
        if (engine::GameObject* w = wheel.get()) {
            engine::Transform& t = w->transform();
            t.setLocalRotation(TurnedAboutX(t.localRotation(), c, s));
        }
    }
}

void SimpleWheelRotation::Update() {
    Spin(wheels, rotationSpeed * static_cast<float>(engine::Time::deltaTime()));
}

void SimpleWheelRotation::Describe(engine::TypeBuilder<SimpleWheelRotation>& t) {
    t.Field("wheels", &SimpleWheelRotation::wheels)
        .Field("rotationSpeed", &SimpleWheelRotation::rotationSpeed);
}

}  // namespace game
