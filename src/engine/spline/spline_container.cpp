#include "engine/spline/spline_container.h"

#include <cmath>

#include "engine/reflection.h"
#include "engine/spline/spline_codec.h"

namespace engine {
namespace {

glm::vec3 UnitOrZero(const glm::vec3& v) {
    const float l2 = glm::dot(v, v);
    return l2 > 1e-20f ? v * (1.f / std::sqrt(l2)) : glm::vec3(0.f);
}

glm::vec3 Apply(const glm::mat4& m, const glm::vec3& p) {
    return glm::vec3(m * glm::vec4(p, 1.f));
}

// The nearest point found in local space, placed back in the world.
bool ToWorld(const glm::mat4& m, const glm::vec3& worldPoint, Spline::Nearest& out) {
    out.position = Apply(m, out.position);
    out.distance = glm::length(out.position - worldPoint);
    return true;
}

}  // namespace

void SplineContainer::Describe(TypeBuilder<SplineContainer>& t) {
    t.Field("spline", &SplineContainer::spline_);
}

float SplineContainer::CalculateLength() const {
    const glm::mat3 l(transform().localToWorldMatrix());
    // A move, turn and even scale multiply every length alike; anything else is integrated.
    const float sx = glm::length(l[0]), sy = glm::length(l[1]), sz = glm::length(l[2]);
    const float tolerance = 1e-5f * sx;
    const bool similar = std::abs(sx - sy) <= tolerance && std::abs(sx - sz) <= tolerance &&
                         std::abs(glm::dot(l[0], l[1])) <= tolerance * sx &&
                         std::abs(glm::dot(l[0], l[2])) <= tolerance * sx &&
                         std::abs(glm::dot(l[1], l[2])) <= tolerance * sx;
    return similar ? spline_.length() * sx : spline_.Length(l);
}

bool SplineContainer::Evaluate(float t, glm::vec3& position, glm::vec3& tangent,
                               glm::vec3& up) const {
    if (!spline_.Evaluate(t, position, tangent, up)) return false;
    const glm::mat4 m = transform().localToWorldMatrix();
    const glm::mat3 l(m);
    position = Apply(m, position);
    tangent = UnitOrZero(l * tangent);
    up = l * up;
    up = UnitOrZero(up - glm::dot(up, tangent) * tangent);
    return true;
}

glm::vec3 SplineContainer::EvaluatePosition(float t) const {
    return Apply(transform().localToWorldMatrix(), spline_.EvaluatePosition(t));
}

bool SplineContainer::FindNearest(const glm::vec3& worldPoint, Spline::Nearest& out) const {
    const glm::mat4 m = transform().localToWorldMatrix();
    return spline_.FindNearest(Apply(glm::inverse(m), worldPoint), out) &&
           ToWorld(m, worldPoint, out);
}

bool SplineContainer::FindNearest(const glm::vec3& worldPoint, float hintT,
                                  Spline::Nearest& out) const {
    const glm::mat4 m = transform().localToWorldMatrix();
    return spline_.FindNearest(Apply(glm::inverse(m), worldPoint), hintT, out) &&
           ToWorld(m, worldPoint, out);
}

}  // namespace engine
