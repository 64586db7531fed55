#pragma once

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Transform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// Two checkpoint-marker animations for design-time wiring.
//
// Operations: StopByDefaultMovingEffect, RotateEffectAfterPickUp.
class CheckPointAnimManager : public engine::Component {
  public:
    inline static engine::Ref<CheckPointAnimManager> Instance;

    // Kills every idle marker tween (id "ByDefaultMoving") without completing it.
    void StopByDefaultMovingEffect();
    // Spins its own object by an added 720 degrees about its vertical axis.
    void RotateEffectAfterPickUp();

    // The same two animations for any marker (the car's checkpoint contact uses them).
    static constexpr const char* IdleTweenId = "ByDefaultMoving";
    static void StopIdleMarkers();
    static void SpinMarker(engine::Transform& marker);

    void Awake() override;

    static void Describe(engine::TypeBuilder<CheckPointAnimManager>& t);
};

}  // namespace game
