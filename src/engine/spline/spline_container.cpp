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

// A direction through the identity, without the matrix: the product adds the other two figures
// times zero to each, which changes nothing but makes a zero -0 only when all three are negative.
glm::vec3 ThroughIdentity(const glm::vec3& v) {
    const glm::vec3 zero = 0.f * v;
    return v + glm::vec3(zero.y + zero.z, zero.z + zero.x, zero.x + zero.y);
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
    // Most containers sit untransformed: the identity's figures without its matrix (the product
    // with the identity turns a -0 of a point into +0 and adds 0 to each figure).
    if (transform().isIdentity()) {
        position += 0.f;
        tangent = UnitOrZero(ThroughIdentity(tangent));
        up = ThroughIdentity(up);
    } else {
        const glm::mat4 m = transform().localToWorldMatrix();
        const glm::mat3 l(m);
        position = Apply(m, position);
        tangent = UnitOrZero(l * tangent);
        up = l * up;
    }
    up = UnitOrZero(up - glm::dot(up, tangent) * tangent);
    return true;
}

glm::vec3 SplineContainer::EvaluatePosition(float t) const {
    const glm::vec3 local = spline_.EvaluatePosition(t);
    return transform().isIdentity() ? local + 0.f : Apply(transform().localToWorldMatrix(), local);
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
