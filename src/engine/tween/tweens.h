#pragma once

#include <glm/glm.hpp>
#include <string_view>
#include <type_traits>

#include "engine/object.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_property.h"
#include "engine/tween/tween_system.h"

namespace engine {

class Transform;

// Starting tweens in the current world. Each returns a handle to chain options on:
//   Tweens::LocalRotateBy(marker, {0, 720, 0}, 0.5f).SetEase(Ease::InOutBack);
// A transform's tween lives as long as its game object.
class Tweens {
  public:
    // Turns about the object's own axes by Euler angles in degrees, the whole way round.
    static Tween LocalRotateBy(Transform& transform, const glm::vec3& eulerDegrees, float duration);
    static Tween LocalMoveY(Transform& transform, float y, float duration);
    static Tween LocalMove(Transform& transform, const glm::vec3& to, float duration);
    // World position.
    static Tween Move(Transform& transform, const glm::vec3& to, float duration);
    static Tween Scale(Transform& transform, const glm::vec3& to, float duration);
    static Tween Scale(Transform& transform, float to, float duration);
    // Swings the local rotation by `eulerDegrees` and back to where it began.
    static Tween PunchRotation(Transform& transform, const glm::vec3& eulerDegrees, float duration,
                               int vibrato = 10, float elasticity = 1.f);

    // A float property of a component (or any engine object), which also decides the tween's
    // life: `Tweens::Float<&AnchoredX, &SetAnchoredX>(rect, -300.f, 1.f)` with
    // `float AnchoredX(const RectTransform&)` and `void SetAnchoredX(RectTransform&, float)`.
    template <auto Get, auto Set, class C>
    static Tween Float(C& target, float to, float duration) {
        static_assert(std::is_base_of_v<Object, C>, "the target must be an engine object");
        static constexpr TweenProperty<float> kProperty = PropertyOf<Get, Set, C, float>();
        return System().To(Ref<Object>(&target), &target, &kProperty, to, duration);
    }

    // Kills every tween of the current world that carries `id`; returns how many.
    static int KillById(std::string_view id, bool complete = false);

    static TweenSystem& System();
};

}  // namespace engine
