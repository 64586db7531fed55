#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

namespace engine {

// A point a spline passes through. The tangents are offsets from `position` to the Bézier control
// points before and after it, in the spline's own space. When one is left out it mirrors the
// other; when both are, the spline derives them from the neighbouring knots so that it runs
// smoothly through the knot. The rotation only gives the spline's up at the knot (rotation * y).
struct SplineKnot {
    glm::vec3 position{0.f};
    std::optional<glm::vec3> tangentIn;
    std::optional<glm::vec3> tangentOut;
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
};

}  // namespace engine
