#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/spline/spline.h"
#include "engine/type_registry.h"

namespace engine {

// A component holding one spline, laid out in its object's space: the world-space queries go
// through the object's transform, the spline itself answers in local space.
//
// Design-time fields: "spline" (see spline_codec.h for its knots and closed flag).
class SplineContainer : public Component {
  public:
    static void Describe(TypeBuilder<SplineContainer>& t);

    Spline& spline() { return spline_; }
    const Spline& spline() const { return spline_; }
    void setSpline(Spline spline) { spline_ = std::move(spline); }

    // Length in world units.
    float CalculateLength() const;
    // Position, unit tangent and unit up at normalised position t, in world space (see
    // Spline::Evaluate). False for an empty spline.
    bool Evaluate(float t, glm::vec3& position, glm::vec3& tangent, glm::vec3& up) const;
    glm::vec3 EvaluatePosition(float t) const;
    // The same in the container's own space.
    bool EvaluateLocal(float t, glm::vec3& position, glm::vec3& tangent, glm::vec3& up) const {
        return spline_.Evaluate(t, position, tangent, up);
    }

    // Nearest point to a world position (see Spline::FindNearest), with the result in world
    // space. The search runs in the container's space, so it is exact for moved, turned and
    // evenly scaled containers and an approximation under uneven scale.
    bool FindNearest(const glm::vec3& worldPoint, Spline::Nearest& out) const;
    bool FindNearest(const glm::vec3& worldPoint, float hintT, Spline::Nearest& out) const;

  private:
    Spline spline_;
};

}  // namespace engine
