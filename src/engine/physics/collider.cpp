#include "engine/physics/collider.h"

#include "engine/game_object.h"
#include "engine/physics/physics_system.h"
#include "engine/reflection.h"
#include "engine/world.h"

namespace engine {

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Field("center", &Collider::center)
        .Field("size", &Collider::size)
        .Field("isTrigger", &Collider::isTrigger);
}

void Collider::OnEnable() {
    World::Current().GetSystem<PhysicsSystem>().Add(*this);
}

void Collider::OnDisable() {
    if (system_) system_->Remove(*this);
}

OrientedBox Collider::worldBox() const {
    const Transform& t = transform();
    const glm::vec3 scale = t.lossyScale();
    OrientedBox box;
    box.axes = glm::mat3_cast(t.rotation());
    box.center = t.position() + box.axes * (scale * center);
    box.halfSize = glm::abs(scale * size) * 0.5f;
    return box;
}

}  // namespace engine
