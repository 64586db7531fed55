#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class AnimationController;
class GameObject;
class Transform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// The level's waiting passenger: walks to the checkpoint marker that the car touched, then
// vanishes together with the marker and wakes the figure after it under the same parent, which
// becomes the registered passenger for the next stop.
//
// Design-time field: "moveSpeed". Operation: MoveTowardsCheckpoint.
class Passenger : public engine::Component {
  public:
    // The marker to walk to; set through SetCheckPoint.
    engine::Ref<engine::GameObject> checkpoint;
    // Length units per second.
    float moveSpeed = 8.f;
    // True while the walk runs; another request is ignored meanwhile.
    bool isMoving = false;

    inline static engine::Ref<Passenger> Instance;

    // The figure's own animation controller, if any ("Walk" switches the walk).
    engine::Ref<engine::AnimationController> animator;

    void SetCheckPoint(engine::Transform* checkPoint1);
    // Starts the walk unless one runs or no marker is set.
    void MoveTowardsCheckpoint();

    void Awake() override;

    static void Describe(engine::TypeBuilder<Passenger>& t);

  private:
    engine::Routine MoveToCheckpoint();
    void WakeNextPassenger();
};

}  // namespace game
