#pragma once

#include <cstdint>

namespace engine {

// Shapes of a tween's progress over time: each maps 0 to 0 and 1 to 1; back and elastic overshoot
// in between.
enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// What a tween uses when given no easing.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased value of progress t in [0, 1].
float EaseValue(Ease ease, float t);

}  // namespace engine
