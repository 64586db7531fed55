#pragma once

#include <glm/glm.hpp>

#include "engine/physics/bounds.h"

namespace engine {

// A box in world space that turns with its object: centre, unit axes (the columns of `axes`) and
// half the size along each axis.
struct OrientedBox {
    glm::vec3 center{0.f};
    glm::mat3 axes{1.f};
    glm::vec3 halfSize{0.f};

    // The axis-aligned box that encloses this one.
    Bounds bounds() const {
        const glm::vec3 reach = glm::abs(axes[0]) * halfSize.x + glm::abs(axes[1]) * halfSize.y +
                                glm::abs(axes[2]) * halfSize.z;
        return {center - reach, center + reach};
    }
    // Separating-axis test; touching boxes overlap.
    bool Overlaps(const OrientedBox& other) const;
};

}  // namespace engine
