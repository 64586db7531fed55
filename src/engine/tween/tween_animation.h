#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/component.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace engine {

template <class T>
class TypeBuilder;

// A tween set up in level data, for idle animations such as a marker that bobs:
//   {"type": "TweenAnimation", "property": "LocalHeight", "value": [0, 0.4, 0], "relative": true,
//    "ease": "InOutSine", "loops": -1, "loopType": "Yoyo", "id": "ByDefaultMoving"}
// It plays when enabled, pauses while disabled and stops when destroyed.
class TweenAnimation : public Component {
  public:
    enum class Property {
        LocalPosition,
        Position,     // world position
        LocalHeight,  // local y, from value.y
        LocalScale,
        LocalRotation,  // Euler angles in degrees added about the own axes
        PunchRotation,  // Euler angles in degrees, swung to and back
    };

    Property property = Property::LocalHeight;
    glm::vec3 value{0.f};
    bool relative = false;  // value is an offset from the start (positions and scale)
    float duration = 1.f;
    Ease ease = kDefaultEase;
    int loops = 1;  // -1 loops until killed
    LoopType loopType = LoopType::Restart;
    float delay = 0.f;
    std::string id;
    bool playOnEnable = true;
    int vibrato = 10;        // punch only
    float elasticity = 1.f;  // punch only

    static void Describe(TypeBuilder<TweenAnimation>& t);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Resumes a paused tween, or starts a new one when none runs.
    void Play();
    void Pause();
    void Kill();
    const Tween& tween() const { return tween_; }

  private:
    Tween StartTween();

    Tween tween_;
};

}  // namespace engine
