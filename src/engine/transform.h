#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>

namespace engine {

class GameObject;

enum class Space { Self, World };

// Position, rotation and scale of a game object relative to its parent. Left-handed, y up,
// forward is +z (the convention of the content files). Angles in degrees.
class Transform {
  public:
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const;

    const glm::vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        MarkDirty();
    }
    const glm::quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const glm::quat& r) {
        localRotation_ = glm::normalize(r);
        MarkDirty();
    }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalScale(const glm::vec3& s) {
        localScale_ = s;
        MarkDirty();
    }
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    // Moves on with every change that can reach the world pose (of this transform or one above
    // it) after the pose was read: while it stays the same, a pose read before is still true, so
    // whatever is derived from it need not be computed again.
    uint32_t changeCount() const { return changes_; }

    const glm::mat4& localToWorldMatrix() const;
    // The world pose is the identity: a root without a pose, or below such roots only.
    bool isIdentity() const {
        EnsureWorld();
        return identity_;
    }
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }

    // Turns so that forward points at `target`, with up as close to `worldUp` as possible.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    // The rotation whose forward is the unit vector `forward` and whose up is as close to
    // `worldUp` as possible (what LookAt turns to).
    static glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& worldUp);
    // Rotates by Euler angles (z, then x, then y) about the object's own axes or the world's.
    void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
    // Rotates by `delta` about the object's own axes (one turn built once for many objects).
    void Rotate(const glm::quat& delta) { setLocalRotation(localRotation_ * delta); }
    void Translate(const glm::vec3& delta, Space space = Space::Self);

    // Hierarchy (the game object owns its children).
    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform& GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // Finds a descendant by a path of names ("Body/Wheel").
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;

    // Builds a rotation from Euler angles in degrees, applied z, x, y (the content convention).
    static glm::quat Euler(const glm::vec3& degrees);
    static glm::vec3 ToEuler(const glm::quat& q);

  private:
    friend class GameObject;
    friend class Scene;
    friend class PrefabBuilder;

    Transform() = default;  // a game object's own, its first member after the object's header

    // The world pose, computed from the parent's and the local one. The game object keeps it after
    // its links to the parent and the children (see GameObject): the rotation and scale share the
    // line of the links, the matrix has the next one, which a walk that only moves objects never
    // reads.
    struct WorldCache {
        glm::quat rotation{1.f, 0.f, 0.f, 0.f};
        glm::vec3 scale{1.f};
        alignas(16) glm::mat4 matrix{1.f};
    };
    // Where the world pose is found (valid when not dirty).
    enum class WorldSource : uint8_t {
        Own,             // the own cache
        Local,           // the local pose: a root's, or one under an identity parent
        LocalAndMatrix,  // the same, and the own cache's matrix has been made from it
        Parent,          // the parent's: the local pose is the identity, the parent's is not
    };
    GameObject& Owner() const;
    WorldCache& OwnCache() const;
    // The transform whose own fields hold this one's world pose (valid when not dirty): itself, or
    // the nearest one above that has a pose of its own.
    const Transform& Holder() const;
    // Of a transform that is not dirty.
    const glm::quat& WorldRotation() const;
    const glm::vec3& WorldScale() const;
    glm::vec3 WorldPosition() const;
    const glm::mat4& WorldMatrix() const;

    // The world matrix, rotation and scale are cached and recomputed on the first read after this
    // transform or one above it changed. A dirty transform's descendants are all dirty, so
    // marking stops at the first one that already is; and it skips the children altogether when
    // none of them was read since the last marking (parts that nothing reads, such as the bodies
    // of cars that are not drawn, stay dirty without being visited).
    void MarkDirty() {
        ++changes_;
        if (!dirty_) MarkTreeDirty();
    }
    void MarkTreeDirty();
    void EnsureWorld() const {
        if (dirty_) ComputeWorld();
    }
    void ComputeWorld() const;
    glm::mat4 LocalMatrix() const;
    // The parent, with its world pose up to date and marked as read by a child (whatever the child
    // derives from it, even its local pose under an identity parent, must see the parent's next
    // change); null for a root.
    const Transform* ParentWithWorld() const;
    // True when world and local pose are the same: a root, or a child of a transform whose world
    // pose is the identity (most of a level sits under an untransformed root). Writing and
    // reading the world pose then skip the parent's matrix altogether.
    bool WorldIsLocal() const {
        const Transform* p = ParentWithWorld();
        return !p || p->identity_;
    }

    // What a change of the local pose touches: the local pose, the flags and the change count,
    // 48 bytes that fill the game object's first cache line after its header (see GameObject).
    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    mutable bool dirty_ = true;
    mutable bool childRead_ = false;  // a child computed its world since the last marking
    mutable bool identity_ = false;   // the world pose is the identity (valid when not dirty)
    mutable WorldSource source_ = WorldSource::Own;
    uint32_t changes_ = 0;
};

}  // namespace engine
