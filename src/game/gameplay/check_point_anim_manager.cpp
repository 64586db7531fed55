#include "game/gameplay/check_point_anim_manager.h"

#include "engine/reflection.h"

namespace game {

void CheckPointAnimManager::Describe(engine::TypeBuilder<CheckPointAnimManager>& t) {
    t.Op("StopByDefaultMovingEffect", &CheckPointAnimManager::StopByDefaultMovingEffect)
        .Op("RotateEffectAfterPickUp", &CheckPointAnimManager::RotateEffectAfterPickUp);
}

ENGINE_REGISTER_COMPONENT(CheckPointAnimManager)

}  // namespace game
