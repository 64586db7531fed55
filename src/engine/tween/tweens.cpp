/*
 * Starts tweens on transforms by handing the current world's TweenSystem a target, an end value
 * and an owner. Height, world position and rotation go through constant getter and setter pairs,
 * while whole local position and scale use the system's direct transform parts. The owner is the
 * transform's game object, so its death ends the tween without a completion callback.
 */
#include "engine/tween/tweens.h"

#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {
namespace {

float LocalY(const Transform& t) {
    return t.localPosition().y;
}
void SetLocalY(Transform& t, float y) {
    // Reads the position afresh on each write, so changes other code makes to x and z while the
    // tween runs are kept.
    glm::vec3 p = t.localPosition();
    p.y = y;
    t.setLocalPosition(p);
}
glm::vec3 Position(const Transform& t) {
    return t.position();
}
void SetPosition(Transform& t, const glm::vec3& p) {
    t.setPosition(p);
}
glm::quat LocalRotation(const Transform& t) {
    return t.localRotation();
}
void SetLocalRotation(Transform& t, const glm::quat& r) {
    t.setLocalRotation(r);
}

// These need static storage: the system keeps only their addresses, and a running tween reads
// through them until it ends.
constexpr auto kLocalY = PropertyOf<&LocalY, &SetLocalY, Transform, float>();
constexpr auto kPosition = PropertyOf<&Position, &SetPosition, Transform, glm::vec3>();
constexpr auto kLocalRotation =
    PropertyOf<&LocalRotation, &SetLocalRotation, Transform, glm::quat>();

Ref<Object> Owner(Transform& t) {
    return Ref<Object>(&t.gameObject());
}

}  // namespace

TweenSystem& Tweens::System() {
    return World::Current().GetSystem<TweenSystem>();
}

Tween Tweens::LocalRotateBy(Transform& t, const glm::vec3& eulerDegrees, float duration) {
    return System().RotateBy(Owner(t), &t, &kLocalRotation, eulerDegrees, duration);
}

Tween Tweens::LocalMoveY(Transform& t, float y, float duration) {
    return System().To(Owner(t), &t, &kLocalY, y, duration);
}

Tween Tweens::LocalMove(Transform& t, const glm::vec3& to, float duration) {
    return System().To(Owner(t), t, TweenSystem::TransformPart::LocalPosition, to, duration);
}

Tween Tweens::Move(Transform& t, const glm::vec3& to, float duration) {
    return System().To(Owner(t), &t, &kPosition, to, duration);
}

Tween Tweens::Scale(Transform& t, const glm::vec3& to, float duration) {
    return System().To(Owner(t), t, TweenSystem::TransformPart::LocalScale, to, duration);
}

Tween Tweens::Scale(Transform& t, float to, float duration) {
    // One factor for all three axes: 2 becomes (2, 2, 2), which also evens out a scale that was
    // not uniform.
    return Scale(t, glm::vec3(to), duration);
}

Tween Tweens::PunchRotation(Transform& t, const glm::vec3& eulerDegrees, float duration,
                            int vibrato, float elasticity) {
    return System().Punch(Owner(t), &t, &kLocalRotation, eulerDegrees, duration, vibrato,
                          elasticity);
}

int Tweens::KillById(std::string_view id, bool complete) {
    return System().KillById(id, complete);
}

}  // namespace engine
