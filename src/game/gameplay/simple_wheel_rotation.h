#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class GameObject;
class Transform;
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
    // Degrees per second.
    float rotationSpeed = 360.f;

    // Turns every live wheel by `degrees` about its own X axis (the player car's spin too).
    static void Spin(const std::vector<engine::Ref<engine::GameObject>>& wheels, float degrees);

    void Update() override;
    // The kept wheels, asked for a few cars ahead of their turn.
    void PrefetchUpdate() const;

    static void Describe(engine::TypeBuilder<SimpleWheelRotation>& t);

  private:
    // A frame with thousands of cars would otherwise look each wheel up in the object table,
    // a cache miss of its own before the wheel's: the live wheels' transforms are kept here, in
    // the component itself, while no object has been destroyed since they were looked up. What an
    // update reads comes first, in the component's first two cache lines.
    static constexpr size_t kKeptWheels = 6;  // the most a traffic model has
    void KeepWheels();
    uint8_t keptCount_ = 0;
    bool keptAll_ = false;          // false: more wheels than kept_ holds, spun through the list
    uint64_t keptAt_ = UINT64_MAX;  // ObjectTable::Removals() when kept_ was filled
    std::array<engine::Transform*, kKeptWheels> kept_{};

  public:
    // Each turns about its own X axis. Set before the first update: the component keeps what
    // the list points at from then on (until an object is destroyed, when it looks again).
    std::vector<engine::Ref<engine::GameObject>> wheels;
};

}  // namespace game
