/*
 * Registers a box volume with the current world's PhysicsSystem while it is enabled. Setters only
 * flag the system's copy of the fields; its next step copies them and calls WorldBox again.
 */
#include "engine/physics/collider.h"

#include "engine/game_object.h"
#include "engine/physics/physics_system.h"
#include "engine/reflection.h"
#include "engine/world.h"

namespace engine {

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Field("center", &Collider::center_)
        .Field("size", &Collider::size_)
        .Field("isTrigger", &Collider::isTrigger_);
}

void Collider::setCenter(const glm::vec3& center) {
    center_ = center;
    Changed();
}

void Collider::setSize(const glm::vec3& size) {
    size_ = size;
    Changed();
}

void Collider::setIsTrigger(bool isTrigger) {
    isTrigger_ = isTrigger;
    Changed();
}

// Does nothing while unregistered: Add starts with a stale source, so fields set earlier are still
// copied.
void Collider::Changed() {
    if (system_) system_->sources_[slot_].stale = true;
}

void Collider::OnEnable() {
    World::Current().GetSystem<PhysicsSystem>().Add(*this);
}

void Collider::OnDisable() {
    if (system_) system_->Remove(*this);
}

OrientedBox Collider::WorldBox(const Transform& t, const glm::vec3& center, const glm::vec3& size) {
    const glm::vec3 scale = t.lossyScale();
    OrientedBox box;
    box.axes = glm::mat3_cast(t.rotation());
    box.center = t.position() + box.axes * (scale * center);
    // Mirroring scales must not give negative extents: size 1 at scale -2 gives half size 1.
    box.halfSize = glm::abs(scale * size) * 0.5f;
    return box;
}

}  // namespace engine
