/*
 * Offers two marker animations both as design-time operations on the instance and as static
 * methods that need no instance; the former just call the latter. Idle tweens are found by a
 * shared id, so one kill stops them all.
 */
#include "game/gameplay/check_point_anim_manager.h"

#include "engine/reflection.h"
#include "engine/tween/tweens.h"
#include "game/gameplay/single_instance.h"

namespace game {

void CheckPointAnimManager::Awake() {
    ClaimInstance(Instance, *this);
}

void CheckPointAnimManager::StopByDefaultMovingEffect() {
    StopIdleMarkers();
}

void CheckPointAnimManager::RotateEffectAfterPickUp() {
    SpinMarker(transform());
}

void CheckPointAnimManager::StopIdleMarkers() {
    engine::Tweens::KillById(IdleTweenId);
}

// 720 degrees is two full turns, so the marker ends facing the way it began.
void CheckPointAnimManager::SpinMarker(engine::Transform& marker) {
    // Added in local axes the whole way round, not the shortest path.
    engine::Tweens::LocalRotateBy(marker, {0.f, 720.f, 0.f}, 0.5f).SetEase(engine::Ease::InOutBack);
}

void CheckPointAnimManager::Describe(engine::TypeBuilder<CheckPointAnimManager>& t) {
    t.Op("StopByDefaultMovingEffect", &CheckPointAnimManager::StopByDefaultMovingEffect)
        .Op("RotateEffectAfterPickUp", &CheckPointAnimManager::RotateEffectAfterPickUp);
}

}  // namespace game
