#include "game/screens/on_enable_reward_panel.h"

#include "engine/game_object.h"
#include "engine/reflection.h"

namespace game {
namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    // A panel closed by a scene unload leaves the display object to the unload.
    engine::GameObject* o = object.get();
    if (o && !o->destroying()) o->SetActive(shown);
}

}  // namespace

void OnEnableRewardPanel::OnEnable() {
    SetShown(carParent, false);
}

void OnEnableRewardPanel::OnDisable() {
    SetShown(carParent, true);
}

void OnEnableRewardPanel::Describe(engine::TypeBuilder<OnEnableRewardPanel>& t) {
    t.Field("carParent", &OnEnableRewardPanel::carParent);
}

}  // namespace game
