#pragma once

#include <glm/glm.hpp>

namespace engine {

// An axis-aligned box in world space, kept as its two corners.
class Bounds {
  public:
    Bounds() = default;
    Bounds(const glm::vec3& min, const glm::vec3& max) : min_(min), max_(max) {}
    static Bounds FromCenterSize(const glm::vec3& center, const glm::vec3& size) {
        const glm::vec3 half = glm::abs(size) * 0.5f;
        return {center - half, center + half};
    }

    const glm::vec3& min() const { return min_; }
    const glm::vec3& max() const { return max_; }
    glm::vec3 center() const { return (min_ + max_) * 0.5f; }
    glm::vec3 size() const { return max_ - min_; }
    glm::vec3 extents() const { return (max_ - min_) * 0.5f; }

    // Faces count as inside, so touching boxes intersect.
    bool Contains(const glm::vec3& p) const {
        return glm::all(glm::greaterThanEqual(p, min_)) && glm::all(glm::lessThanEqual(p, max_));
    }
    bool Intersects(const Bounds& o) const {
        return glm::all(glm::lessThanEqual(min_, o.max_)) &&
               glm::all(glm::lessThanEqual(o.min_, max_));
    }
    // The point of the box nearest to `p`; a point inside is its own closest point.
    glm::vec3 ClosestPoint(const glm::vec3& p) const { return glm::clamp(p, min_, max_); }

  private:
    glm::vec3 min_{0.f};
    glm::vec3 max_{0.f};
};

}  // namespace engine
