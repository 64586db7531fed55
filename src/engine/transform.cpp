/*
 * Keeps each transform's world pose in step with the local poses above it, working it out on
 * demand. A write to a local pose marks the transform and, where needed, its descendants dirty;
 * the next read runs ComputeWorld, which brings the parents up to date first and notes in source_
 * where the result lies. The World... accessors follow that note through Holder, so they need
 * EnsureWorld to have run. Flags and caches are mutable: even a const read can write to this
 * transform and those above it.
 */
#include "engine/transform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_inverse.hpp>
#include <stdexcept>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/world.h"

namespace engine {
namespace {

// Radians per degree; dividing by it turns radians back into degrees.
constexpr float kRad = 0.017453292519943295f;

// glm::angleAxis, without the sine and cosine of a zero angle (a turn about one axis, as a wheel
// spins): the half angle is then its own sine, with its sign, and the cosine is 1.
glm::quat AngleAxis(float radians, const glm::vec3& axis) {
    if (radians == 0.f) return glm::quat(1.f, axis * (radians * 0.5f));
    return glm::angleAxis(radians, axis);
}

}  // namespace

glm::quat Transform::Euler(const glm::vec3& d) {
    const glm::quat qx = AngleAxis(d.x * kRad, glm::vec3(1, 0, 0));
    const glm::quat qy = AngleAxis(d.y * kRad, glm::vec3(0, 1, 0));
    const glm::quat qz = AngleAxis(d.z * kRad, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

// Gives angles that rebuild the same rotation, not necessarily the ones it was made from.
glm::vec3 Transform::ToEuler(const glm::quat& q) {
    // Inverse of Euler(): R = Ry * Rx * Rz; m[col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // In this product the element is -sin(x), as the turn about y leaves the y row alone.
    const float r12 = m[2][1];
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    float x = std::asin(std::clamp(-r12, -1.f, 1.f));
    float y, z;
    if (std::abs(r12) < 0.99999f) {
        // Both arguments carry the same factor cos(x), which is not negative here and so drops out
        // of the angle.
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x at 90 or -90 degrees, y and z turn about the same axis and only their combination
        // is known. Setting z to 0 gives it all to y: (90, 30, 10) comes back as about (90, 20,
        // 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    // fmod keeps the sign, so a negative angle gets a full turn added: -30 becomes 330.
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.f);
        return deg < 0 ? deg + 360.f : deg;
    };
    return {wrap(x / kRad), wrap(y / kRad), wrap(z / kRad)};
}

glm::vec3 Transform::localEulerAngles() const {
    return ToEuler(localRotation_);
}

void Transform::setLocalEulerAngles(const glm::vec3& degrees) {
    setLocalRotation(Euler(degrees));
}

// A transform is only ever its game object's member, so the object lies at a fixed distance
// before it: finding it costs no load (a reference kept here would, and would not fit in the line
// of the local pose).
GameObject& Transform::Owner() const {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr std::size_t kAt = offsetof(GameObject, transform_);
#pragma GCC diagnostic pop
    return *reinterpret_cast<GameObject*>(reinterpret_cast<char*>(const_cast<Transform*>(this)) -
                                          kAt);
}

GameObject& Transform::gameObject() const {
    return Owner();
}

Transform::WorldCache& Transform::OwnCache() const {
    return Owner().worldCache_;
}

// The walk needs no null check: Parent is set only where a parent exists, and that parent was
// brought up to date first.
const Transform& Transform::Holder() const {
    const Transform* t = this;
    while (t->source_ == WorldSource::Parent)
        t = &t->Owner().parent_->transform_;
    return *t;
}

const glm::quat& Transform::WorldRotation() const {
    const Transform& h = Holder();
    return h.source_ == WorldSource::Own ? h.OwnCache().rotation : h.localRotation_;
}

const glm::vec3& Transform::WorldScale() const {
    const Transform& h = Holder();
    return h.source_ == WorldSource::Own ? h.OwnCache().scale : h.localScale_;
}

// The cache has no position of its own; the matrix's fourth column is the position.
glm::vec3 Transform::WorldPosition() const {
    const Transform& h = Holder();
    return h.source_ == WorldSource::Own ? glm::vec3(h.OwnCache().matrix[3]) : h.localPosition_;
}

const glm::mat4& Transform::WorldMatrix() const {
    const Transform& h = Holder();
    // The matrix is stored with the holder, so children that share its pose share the matrix too.
    // The next ComputeWorld sets the source back to Local, which discards it.
    if (h.source_ == WorldSource::Local) {
        h.OwnCache().matrix = h.LocalMatrix();
        h.source_ = WorldSource::LocalAndMatrix;
    }
    return h.OwnCache().matrix;
}

const glm::mat4& Transform::localToWorldMatrix() const {
    EnsureWorld();
    return WorldMatrix();
}

void Transform::MarkTreeDirty() {
    dirty_ = true;
    if (!childRead_) return;
    childRead_ = false;
    // A child that is already dirty still gets its change count raised. This matters because
    // position() and its like can hand out a pose without clearing the flag.
    for (const auto& child : Owner().children_)
        child->transform_.MarkDirty();
}

// Under an identity parent the world pose is the local one: nothing is copied, and the matrix is
// made only when it is read (moving a car and reading its box need none). A child without a pose
// of its own (a car's body under the car) has its parent's and reads it where the parent keeps
// it: a walk that moves many such objects writes no world pose for them.
void Transform::ComputeWorld() const {
    // The comparison is exact. A quaternion of (-1, 0, 0, 0) is the same turn but fails it, and
    // merely takes the longer path.
    const bool localIdentity = localPosition_ == glm::vec3(0.f) &&
                               localRotation_ == glm::quat(1.f, 0.f, 0.f, 0.f) &&
                               localScale_ == glm::vec3(1.f);
    const Transform* p = ParentWithWorld();
    if (p && !p->identity_) {
        if (localIdentity) {
            source_ = WorldSource::Parent;
        } else {
            const Transform& from = p->Holder();  // found once for the three reads
            WorldCache& to = OwnCache();
            to.matrix = from.WorldMatrix() * LocalMatrix();
            to.rotation = from.WorldRotation() * localRotation_;
            // Scales multiply per axis, without regard to the rotation between them. Under a
            // parent scaled (2, 1, 1), a child turned 90 degrees about y still reports (2, 1, 1),
            // although in the matrix its z axis is the stretched one.
            to.scale = from.WorldScale() * localScale_;
            source_ = WorldSource::Own;
        }
        // The product is not tested: a child at -5 under a parent at 5 lands on the origin without
        // counting as identity.
        identity_ = false;
    } else {
        source_ = WorldSource::Local;
        identity_ = localIdentity;
    }
    dirty_ = false;
}

// Scaling the rotation's columns equals rotation times scale, so points are scaled first, then
// turned, then moved, with no matrix product.
glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = glm::vec4(localPosition_, 1.f);
    return local;
}

const Transform* Transform::ParentWithWorld() const {
    const Transform* p = parent();
    if (p) {
        p->EnsureWorld();
        p->childRead_ = true;
    }
    return p;
}

// Needs a scale without zeros along the whole chain, as a flattened matrix has no inverse.
glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::affineInverse(localToWorldMatrix());
}

// Where the world pose is the local one, no matrix is needed for it.
glm::vec3 Transform::position() const {
    // The transform stays dirty on this path. WorldIsLocal has marked the parent as read, so a
    // later change there still reaches this change count.
    if (dirty_ && WorldIsLocal()) return localPosition_;
    EnsureWorld();
    return WorldPosition();
}

void Transform::setPosition(const glm::vec3& world) {
    // When WorldIsLocal is false there is a parent, so the pointer needs no check.
    setLocalPosition(WorldIsLocal() ? world : parent()->InverseTransformPoint(world));
}

glm::quat Transform::rotation() const {
    if (dirty_ && WorldIsLocal()) return localRotation_;
    EnsureWorld();
    return WorldRotation();
}

void Transform::setRotation(const glm::quat& world) {
    // World rotation is parent times local, so the parent's inverse on the left leaves the local
    // part.
    setLocalRotation(WorldIsLocal() ? world : glm::inverse(parent()->rotation()) * world);
}

glm::vec3 Transform::eulerAngles() const {
    return ToEuler(rotation());
}

glm::vec3 Transform::lossyScale() const {
    if (dirty_ && WorldIsLocal()) return localScale_;
    EnsureWorld();
    return WorldScale();
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.f));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 f = target - position();
    // A target within a millionth of a unit gives no direction to normalise, so the rotation stays
    // as it is.
    if (glm::dot(f, f) < 1e-12f) return;
    setRotation(LookRotation(glm::normalize(f), worldUp));
}

glm::quat Transform::LookRotation(const glm::vec3& forward, const glm::vec3& worldUp) {
    glm::vec3 up = worldUp;
    // Within about 0.8 degrees of up, the cross product below nearly vanishes, so z stands in.
    // Looking along (0, 1, 0) with y as up then gives right (-1, 0, 0) and up (0, 0, 1).
    if (std::abs(glm::dot(forward, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    const glm::vec3 r = glm::normalize(glm::cross(up, forward));
    const glm::vec3 u = glm::cross(forward, r);
    return glm::quat_cast(glm::mat3(r, u, forward));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space space) {
    const glm::quat delta = Euler(eulerDegrees);
    // Multiplied on the right, the turn is about the object's own axes; on the left, about the
    // world's.
    if (space == Space::Self)
        Rotate(delta);
    else
        setRotation(delta * rotation());
}

// In Self space the delta is turned but not scaled, so its length stays in world units.
void Transform::Translate(const glm::vec3& delta, Space space) {
    if (space == Space::Self)
        setPosition(position() + TransformDirection(delta));
    else
        setPosition(position() + delta);
}

Transform* Transform::parent() const {
    return Owner().parent_ ? &Owner().parent_->transform_ : nullptr;
}

int Transform::childCount() const {
    return static_cast<int>(Owner().children_.size());
}

Transform& Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        throw std::out_of_range("child index " + std::to_string(index) + " out of range on '" +
                                Owner().name() + "'");
    }
    return Owner().children_[static_cast<size_t>(index)]->transform_;
}

int Transform::GetSiblingIndex() const {
    const auto& list = Owner().parent_  ? Owner().parent_->children_
                       : Owner().scene_ ? Owner().scene_->roots_
                                        : Owner().children_;  // detached: no siblings
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == &Owner()) return static_cast<int>(i);
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto* list = Owner().parent_  ? &Owner().parent_->children_
                 : Owner().scene_ ? &Owner().scene_->roots_
                                  : nullptr;
    if (!list) return;
    const int from = GetSiblingIndex();
    // Indices past either end are clamped to the first or last place. The target is the place
    // after removal: moving A to 2 in A, B, C gives B, C, A.
    const int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    // Ownership is taken out first, so erase destroys an emptied pointer and not the object.
    auto moved = std::move((*list)[static_cast<size_t>(from)]);
    list->erase(list->begin() + from);
    list->insert(list->begin() + to, std::move(moved));
}

// An empty path gives this transform itself. The first child with a matching name is followed
// without turning back, so a second "Body" beside it is not searched for "Wheel".
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        // "Body/Wheel" leaves "Wheel" for the next round; without a slash the rest is empty and
        // the loop ends.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const auto& child : at->Owner().children_) {
            if (child->name() == name) {
                next = &child->transform_;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<Transform*>(at);
}

bool Transform::IsChildOf(const Transform& other) const {
    // The walk begins at this object, so a transform counts as a child of itself.
    for (const GameObject* o = &Owner(); o; o = o->parent_) {
        if (&o->transform_ == &other) return true;
    }
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    Owner().SetParentInternal(newParent ? &newParent->Owner() : nullptr, worldPositionStays);
}

}  // namespace engine
