#pragma once

#include <vector>

namespace engine {

// Tangents are slopes in value per unit of time.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

// A keyframed curve: cubic Hermite between neighbouring keys, constant outside the first and
// the last key. An empty curve is 0 everywhere; one key is its value everywhere.
class Curve {
  public:
    Curve() = default;
    // Keys in any order; they are kept sorted by time.
    explicit Curve(std::vector<Keyframe> keys);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& keys() const { return keys_; }

    // Two keys with zero slopes: v0 + (v1 - v0)(3u² − 2u³) between them.
    static Curve EaseInOut(float t0, float v0, float t1, float v1);
    static Curve Linear(float t0, float v0, float t1, float v1);
    static Curve Constant(float value);
    // 1 at time 0 easing to 0 at time 0.5, and its rising twin.
    static Curve DefaultEaseOut() { return EaseInOut(0.0f, 1.0f, 0.5f, 0.0f); }
    static Curve DefaultEaseIn() { return EaseInOut(0.0f, 0.0f, 0.5f, 1.0f); }

  private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
