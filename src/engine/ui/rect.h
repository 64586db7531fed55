#pragma once

#include <algorithm>
#include <glm/glm.hpp>

namespace engine {

// An axis-aligned rectangle given by its two corners. Canvas units have y up; screen pixels have
// their origin at the top-left corner and y down (as windows and browsers report pointers).
struct Rect {
    glm::vec2 min{0.f};
    glm::vec2 max{0.f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    // Edges count as inside, so a point on the border between two widgets hits both.
    bool Contains(const glm::vec2& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    // The same rectangle with its corners in order, after a mapping that may have flipped it.
    static Rect FromCorners(const glm::vec2& a, const glm::vec2& b) {
        return {glm::min(a, b), glm::max(a, b)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
