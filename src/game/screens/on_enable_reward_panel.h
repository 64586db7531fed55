#pragma once

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class GameObject;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game {

// Hides a car display object while the reward panel it sits on is shown.
//
// Design-time field: "carParent".
class OnEnableRewardPanel : public engine::Component {
  public:
    engine::Ref<engine::GameObject> carParent;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(engine::TypeBuilder<OnEnableRewardPanel>& t);
};

}  // namespace game
