#include "engine/physics/oriented_box.h"

#include <cmath>

namespace engine {
namespace {

// Keeps nearly parallel edge pairs, whose cross product is almost zero, from reading as a
// separating axis through rounding.
constexpr float kParallelSlack = 1e-6f;

}  // namespace

bool OrientedBox::Overlaps(const OrientedBox& other) const {
    const glm::vec3& ea = halfSize;
    const glm::vec3& eb = other.halfSize;
    // The other box's axes and the offset between centres, in this box's frame.
    // Every loop runs unrolled: the indices below become constants.
    float r[3][3];
    float ar[3][3];
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(axes[i], other.axes[j]);
            ar[i][j] = std::abs(r[i][j]) + kParallelSlack;
        }
    }
    const glm::vec3 d = other.center - center;
    const float t[3] = {glm::dot(d, axes[0]), glm::dot(d, axes[1]), glm::dot(d, axes[2])};

#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2];
        if (std::abs(t[i]) > ea[i] + rb) return false;
    }
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j];
        const float dist = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(dist) > ra + eb[j]) return false;
    }
    // Cross products of an axis of each box: axis i of this box with axis j of the other.
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
            const float rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
            const float dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::abs(dist) > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace engine
