#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/physics/bounds.h"
#include "engine/physics/oriented_box.h"
#include "engine/type_registry.h"

namespace engine {

class PhysicsSystem;

// A box volume on a game object. `center` and `size` are in the object's local space; the box
// turns and scales with the transform. When it starts to overlap another volume and at least one
// of the two is a trigger, the components of both objects get OnTriggerEnter with the other
// volume; handlers tell what they touched by its object's tag (GameObject::tag()).
class Collider : public Component {
  public:
    const glm::vec3& center() const { return center_; }
    void setCenter(const glm::vec3& center);
    const glm::vec3& size() const { return size_; }
    void setSize(const glm::vec3& size);
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool isTrigger);

    static void Describe(TypeBuilder<Collider>& t);

    void OnEnable() override;
    void OnDisable() override;

    // The volume in world space, from the transform's position, rotation and lossy scale.
    OrientedBox worldBox() const { return WorldBox(transform(), center_, size_); }
    // The axis-aligned box in world space that encloses the volume.
    Bounds bounds() const { return worldBox().bounds(); }
    // The point of bounds() nearest to `position`; a position inside is its own closest point.
    glm::vec3 ClosestPoint(const glm::vec3& position) const {
        return bounds().ClosestPoint(position);
    }

  private:
    friend class PhysicsSystem;

    static OrientedBox WorldBox(const Transform& t, const glm::vec3& center, const glm::vec3& size);
    // The physics step keeps its own copy of the fields, so that it reads no collider while the
    // fields stay the same: a change tells it to copy them again.
    void Changed();

    glm::vec3 center_{0.f};
    glm::vec3 size_{1.f};
    bool isTrigger_ = false;
    PhysicsSystem* system_ = nullptr;
    uint32_t slot_ = 0;     // index in the system's list while registered
    uint32_t proxyId_ = 0;  // new for every enabling, so a re-enabled volume starts afresh
    bool reportedBadBox_ = false;
};

}  // namespace engine
