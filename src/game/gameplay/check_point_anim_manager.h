#pragma once

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
template <class T>
class TypeBuilder;
}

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

    void Awake() override;

    static void Describe(engine::TypeBuilder<CheckPointAnimManager>& t);
};

}  // namespace game
