#pragma once

#include <gtest/gtest.h>

#include "engine/spline/spline.h"
#include "engine/spline/spline_knot.h"
#include "engine/transform.h"

namespace test {

constexpr float kPi = 3.14159265358979f;

// A knot at `p` with automatic tangents, turned by `euler` degrees.
inline engine::SplineKnot Knot(glm::vec3 p, glm::vec3 euler = {}) {
    engine::SplineKnot k;
    k.position = p;
    k.rotation = engine::Transform::Euler(euler);
    return k;
}

// A straight spline 10 units long along +x.
inline engine::Spline Line() {
    return engine::Spline({Knot({0, 0, 0}), Knot({10, 0, 0})});
}

inline void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace test
