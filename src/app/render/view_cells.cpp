#include "app/render/view_cells.h"

namespace app {

Frustum::Frustum(const glm::mat4& m) {
    // Each plane is the last row of the matrix plus or minus one of the others (glm keeps
    // columns, so a row is read across them).
    auto row = [&](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    for (int axis = 0; axis < 3; ++axis) {
        planes_[axis * 2] = row(3) + row(axis);
        planes_[axis * 2 + 1] = row(3) - row(axis);
    }
}

bool Frustum::Sees(const glm::vec3& low, const glm::vec3& high) const {
    for (const glm::vec4& p : planes_) {
        // The box's corner farthest along the plane's normal.
        const glm::vec3 corner(p.x >= 0.f ? high.x : low.x, p.y >= 0.f ? high.y : low.y,
                               p.z >= 0.f ? high.z : low.z);
        if (glm::dot(glm::vec3(p), corner) + p.w < 0.f) return false;
    }
    return true;
}

}  // namespace app
