/*
 * Turns linear progress into eased progress with a closed-form formula per curve, picked by a
 * switch that keeps no state. As a rule an out curve is its in curve rotated half a turn, 1 - in(1
 * - t), and an in-out curve squeezes the in shape into the first half and the out shape into the
 * second, so the two meet at 0.5. Progress is not clamped here: t must already lie in [0, 1].
 */
#include "engine/tween/ease.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;  // about 10 % overshoot
// InOutBack halves its curve, and the overshoot with it: this larger constant dips about 20 %
// before halving, which leaves about 10 %.
constexpr float kBackInOut = kBack * 1.525f;
// A factor on the sine's argument, not a length of time: with t * 10 inside the sine, one full
// swing takes 3 / 10 = 0.3 of the tween.
constexpr float kElasticPeriod = 2.f * kPi / 3.f;
constexpr float kElasticInOutPeriod = 2.f * kPi / 4.5f;

// Multiplies n - 1 times, so n must be at least 1; an n of 0 would give x, not 1.
constexpr float Pow(float x, int n) {
    float r = x;
    while (--n > 0)
        r *= x;
    return r;
}

// Four parabolas with the same curvature. Since n equals d * d, neighbours meet at exactly 1: at t
// = 1 / d the first gives 1, and the second gives 0.25 + 0.75.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float EaseValue(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.f - std::cos(t * kPi / 2.f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.f) / 2.f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.f - (1.f - t) * (1.f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.f * t * t : 1.f - Pow(-2.f * t + 2.f, 2) / 2.f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.f - Pow(1.f - t, 3);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.f * t * t * t : 1.f - Pow(-2.f * t + 2.f, 3) / 2.f;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1.f - Pow(1.f - t, 4);
        case Ease::InOutQuart:
            return t < 0.5f ? 8.f * t * t * t * t : 1.f - Pow(-2.f * t + 2.f, 4) / 2.f;
        case Ease::InExpo:
            // The bare power is 2^-10, about 0.001, at t = 0, so the start is pinned to keep the
            // first value exact.
            return t <= 0.f ? 0.f : std::exp2(10.f * t - 10.f);
        case Ease::OutExpo:
            return t >= 1.f ? 1.f : 1.f - std::exp2(-10.f * t);
        case Ease::InOutExpo:
            if (t <= 0.f) return 0.f;
            if (t >= 1.f) return 1.f;
            return t < 0.5f ? std::exp2(20.f * t - 10.f) / 2.f
                            : (2.f - std::exp2(-20.f * t + 10.f)) / 2.f;
        case Ease::InBack:
            return (kBack + 1.f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1.f;
            return 1.f + (kBack + 1.f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            if (t < 0.5f) {
                const float u = 2.f * t;
                return u * u * ((kBackInOut + 1.f) * u - kBackInOut) / 2.f;
            }
            const float u = 2.f * t - 2.f;
            return (u * u * ((kBackInOut + 1.f) * u + kBackInOut) + 2.f) / 2.f;
        }
        case Ease::InElastic:
            if (t <= 0.f) return 0.f;
            if (t >= 1.f) return 1.f;
            return -std::exp2(10.f * t - 10.f) * std::sin((t * 10.f - 10.75f) * kElasticPeriod);
        case Ease::OutElastic:
            if (t <= 0.f) return 0.f;
            if (t >= 1.f) return 1.f;
            return std::exp2(-10.f * t) * std::sin((t * 10.f - 0.75f) * kElasticPeriod) + 1.f;
        case Ease::InOutElastic:
            if (t <= 0.f) return 0.f;
            if (t >= 1.f) return 1.f;
            // Both halves reach 0.5 at the middle: the sine's argument there is -1.125 * 2 pi /
            // 4.5 = -pi / 2.
            return t < 0.5f ? -(std::exp2(20.f * t - 10.f) *
                                std::sin((20.f * t - 11.125f) * kElasticInOutPeriod)) /
                                  2.f
                            : std::exp2(-20.f * t + 10.f) *
                                      std::sin((20.f * t - 11.125f) * kElasticInOutPeriod) / 2.f +
                                  1.f;
        case Ease::InBounce:
            return 1.f - OutBounce(1.f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) / 2.f
                            : (1.f + OutBounce(2.f * t - 1.f)) / 2.f;
    }
    // Reached only by a value that matches no enumerator; it eases linearly.
    return t;
}

}  // namespace engine
