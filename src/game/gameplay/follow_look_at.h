#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class GameObject;
class Transform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// Keeps the camera at a fixed world-space offset from the player car, looking at it, after every
// other update of the frame.
//
// Design-time fields: "offset", "lookAtTarget". Operation: none (SetTarget takes a transform).
class FollowLookAt : public engine::Component {
  public:
    // World space, not turned with the car: 18 up and 12.2 behind along world -Z.
    glm::vec3 offset{0.f, 18.f, -12.2f};
    bool lookAtTarget = true;

    inline static engine::Ref<FollowLookAt> Instance;

    // Follows the given car (the level loader's current car).
    void SetTarget(engine::Transform* carTranform);

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<FollowLookAt>& t);

  private:
    engine::Ref<engine::GameObject> target;
};

}  // namespace game
