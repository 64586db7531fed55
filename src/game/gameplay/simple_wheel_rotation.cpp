#include "game/gameplay/simple_wheel_rotation.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/game_object.h"
#include "engine/reflection.h"
#include "engine/world.h"

namespace game {

void SimpleWheelRotation::Spin(const std::vector<engine::Ref<engine::GameObject>>& wheels,
                               float degrees) {
    if (degrees == 0.f) return;  // a standing car
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::vec3(1.f, 0.f, 0.f));
    for (const auto& wheel : wheels) {
        if (engine::GameObject* w = wheel.get()) w->transform().Rotate(turn);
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
