#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class GameObject;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// Spins the wheels of a model that is not the player's car (a traffic car, a display car) at a
// constant rate, whatever the game is doing.
//
// Design-time fields: "wheels", "rotationSpeed".
class SimpleWheelRotation : public engine::Component {
  public:
    // Each turns about its own X axis.
    std::vector<engine::Ref<engine::GameObject>> wheels;
    // Degrees per second.
    float rotationSpeed = 360.f;

    // Turns every live wheel by `degrees` about its own X axis (the player car's spin too).
    static void Spin(const std::vector<engine::Ref<engine::GameObject>>& wheels, float degrees);

    void Update() override;

    static void Describe(engine::TypeBuilder<SimpleWheelRotation>& t);
};

}  // namespace game
