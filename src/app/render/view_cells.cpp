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

std::vector<glm::vec2> ScreenAboveHorizon(const glm::mat4& inverse) {
    auto climb = [&](const glm::vec2& ndc) {
        const glm::vec4 n = inverse * glm::vec4(ndc, -1.f, 1.f);
        const glm::vec4 f = inverse * glm::vec4(ndc, 1.f, 1.f);
        return f.y / f.w - n.y / n.w;
    };
    const glm::vec2 screen[4] = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
    std::vector<glm::vec2> outline;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 a = screen[i], b = screen[(i + 1) % 4];
        const float ca = climb(a), cb = climb(b);
        if (ca >= 0.f) outline.push_back(a);
        if ((ca >= 0.f) != (cb >= 0.f)) outline.push_back(a + (b - a) * (ca / (ca - cb)));
    }
    std::vector<glm::vec2> triangles;
    for (size_t i = 1; i + 1 < outline.size(); ++i) {
        for (const glm::vec2& p : {outline[0], outline[i], outline[i + 1]})
            triangles.push_back(p);
    }
    return triangles;
}

}  // namespace app
