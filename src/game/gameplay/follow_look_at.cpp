#include "game/gameplay/follow_look_at.h"

#include "engine/reflection.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/single_instance.h"

namespace game {

void FollowLookAt::Awake() {
    ClaimInstance(Instance, *this);
}

void FollowLookAt::Start() {
    SetTarget(nullptr);
}

// The loader has just stored the car it passes as its current car, so both name the same one; the
// loader's is taken, and without a loader or a car the target stays.
void FollowLookAt::SetTarget(engine::Transform* /*carTranform*/) {
    LevelManager* loader = LevelManager::Instance.get();
    if (!loader) return;
    if (engine::GameObject* car = loader->instantiatedCar.get()) target = car;
}

void FollowLookAt::LateUpdate() {
    engine::GameObject* car = target.get();
    if (!car) return;
    const glm::vec3 carPosition = car->transform().position();
    transform().setPosition(carPosition + offset);
    if (lookAtTarget) transform().LookAt(carPosition, glm::vec3(0.f, 1.f, 0.f));
}

void FollowLookAt::Describe(engine::TypeBuilder<FollowLookAt>& t) {
    t.Field("offset", &FollowLookAt::offset).Field("lookAtTarget", &FollowLookAt::lookAtTarget);
}

}  // namespace game
