#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

#include "app/render/mesh_builder.h"

namespace app {

// An outline on the ground plane, in world x and z.
using GroundOutline = std::vector<glm::vec2>;

// Leaves out of the still ground what a cover hides: a higher opaque layer of ground, such as a
// road over the grass or over a lane that it crosses. A software renderer pays for a pixel that
// the depth test throws away nearly as much as for one it draws. Ground is what lies flat, faces
// up and is no higher than kGroundTop: grass, pavements, kerbs, roads, lanes and their paint.
class GroundCuts {
  public:
    static constexpr float kGroundTop = 0.2f;
    // Covers smaller than this (in square metres, within their margin) save fewer pixels than the
    // triangles that their cuts add cost.
    static constexpr float kSmallestCover = 4.f;

    // Ground that lies wholly between heights `low` and `high` inside the convex `outline` less
    // `margin` all round is hidden. An outline that is not convex hides nothing. `tag` names the
    // cover for TagsNear.
    void AddCover(const GroundOutline& outline, float margin, float low, float high,
                  uint64_t tag = 0);
    // Replaces the ground triangles among `triangles` (one mesh's, whose ground joins without
    // gaps) with the pieces of them that no cover hides. The pieces of one mesh meet vertex to
    // vertex, so the ground stays free of cracks. Other triangles stay as they are, in their
    // order.
    void Cut(std::vector<MeshVertex>& triangles) const;
    // The tags of the covers whose bounds reach into the box from `low` to `high` (in x and z),
    // in the order they came: the covers that may cut a mesh within that box, and the order in
    // which they do.
    void TagsNear(const glm::vec2& low, const glm::vec2& high, std::vector<uint64_t>& out) const;

  private:
    struct Cover {
        std::vector<glm::dvec2> outline;  // convex, counter-clockwise
        glm::dvec2 low{0.0}, high{0.0};   // bounds
        float bottom = 0.f, top = 0.f;    // heights of ground it hides
        uint64_t tag = 0;
    };
    using Grid = std::unordered_map<int64_t, std::vector<uint32_t>>;

    void Near(const glm::dvec2& low, const glm::dvec2& high, std::vector<uint32_t>& out) const;

    std::vector<Cover> covers_;
    Grid grid_;  // the covers in each square of the ground
};

}  // namespace app
