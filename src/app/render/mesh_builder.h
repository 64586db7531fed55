#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/render/mesh_renderer.h"

namespace app {

// A lit vertex in world space.
struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 color;
};

// An unlit, blended vertex (particles, blob shadows); uv spans [-1, 1] across the quad so the
// shader can round it off.
struct SpriteVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
};

// Builds the frame's geometry on the CPU as plain triangles, so that the whole scene is one
// upload and one draw: what OpenGL ES 3.0 and WebGL 2 do as well as desktop GL.
namespace mesh_builder {

// Paint lies this far above the road, and the road this far above what it crosses, so that the
// layers never fight in the depth buffer.
constexpr float kMarkingLift = 0.02f;
// Box and plane faces are cut into cells no longer than this a side: light and fog are worked
// out per vertex, and across a shorter triangle they differ from the per-pixel values by no more
// than a rounding step of the colour.
constexpr float kLongestEdge = 16.f;

// A box, cylinder, sphere or plane of `size` centred on its object, placed by `model`.
void AppendShape(std::vector<MeshVertex>& out, engine::MeshRenderer::Shape shape,
                 const glm::mat4& model, const glm::vec3& size, const glm::vec4& color);

// A ribbon's strip along its cross-sections, with its edge lines and (dashed) centre line when
// their colours are not transparent. Sections that a straight stretch does not need are left
// out (a few millimetres off at most), keeping one at least every kLongestEdge.
// `coveredHalf` is half the width of the middle band that an opaque ribbon over it on the same
// path hides: the strip and its paint are left out there.
void AppendRibbon(std::vector<MeshVertex>& out, const std::vector<engine::RibbonPoint>& points,
                  const engine::MeshRenderer& ribbon, float coveredHalf = 0.f);

// `mesh` in world space: its shape, or its ribbon (built into `scratch`) less the covered middle
// band of AppendRibbon.
void AppendMesh(std::vector<MeshVertex>& out, const engine::MeshRenderer& mesh,
                std::vector<engine::RibbonPoint>& scratch, float coveredHalf = 0.f);

// The ground that a ribbon `width` wide along `points` hides, as quads along it (not all convex
// where it bends sharply): its width less `inset` each side, in stretches that keep within it.
std::vector<std::vector<glm::vec2>> RibbonCover(const std::vector<engine::RibbonPoint>& points,
                                                float width, float inset);

// A quad centred at `center` spanned by the half-axes `axisU` and `axisV`.
void AppendSprite(std::vector<SpriteVertex>& out, const glm::vec3& center, const glm::vec3& axisU,
                  const glm::vec3& axisV, const glm::vec4& color);

}  // namespace mesh_builder
}  // namespace app
