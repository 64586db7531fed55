/*
 * Describes a drawable shape, lists it in the world's RenderSystem while enabled, and samples a
 * spline into the cross-sections of a ribbon. Only the geometry is worked out here; the front-end
 * draws it.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/reflection.h"
#include "engine/render/render_system.h"
#include "engine/spline/spline_container.h"
#include "engine/world.h"

ENGINE_ENUM_NAMES(engine::MeshRenderer::Shape, {"Box", engine::MeshRenderer::Shape::Box},
                  {"Cylinder", engine::MeshRenderer::Shape::Cylinder},
                  {"Sphere", engine::MeshRenderer::Shape::Sphere},
                  {"Plane", engine::MeshRenderer::Shape::Plane},
                  {"Ribbon", engine::MeshRenderer::Shape::Ribbon});

namespace engine {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("shape", &MeshRenderer::shape)
        .Field("size", &MeshRenderer::size)
        .Field("color", &MeshRenderer::color)
        .Field("spline", &MeshRenderer::spline)
        .Field("width", &MeshRenderer::width)
        .Field("ribbonStep", &MeshRenderer::ribbonStep)
        .Field("elevation", &MeshRenderer::elevation)
        .Field("markingWidth", &MeshRenderer::markingWidth)
        .Field("edgeMarkingColor", &MeshRenderer::edgeMarkingColor)
        .Field("centerMarkingColor", &MeshRenderer::centerMarkingColor)
        .Field("centerDashLength", &MeshRenderer::centerDashLength);
}

void MeshRenderer::OnEnable() {
    World::Current().GetSystem<RenderSystem>().Add(*this);
}
void MeshRenderer::OnDisable() {
    World::Current().GetSystem<RenderSystem>().Remove(*this);
}

bool MeshRenderer::BuildRibbon(std::vector<RibbonPoint>& out) const {
    out.clear();
    const SplineContainer* path = spline.get();
    if (!path || path->spline().empty()) return false;
    const float length = path->CalculateLength();
    // A step too small for the road would make millions of sections; keep it sensible.
    const float step = std::max(ribbonStep, length / 10000.f);
    // Rounding up keeps the spacing within the step: length 10 with step 3 gives 4 sections of 2.5
    // and 5 points. A spline of zero length still gets one section, and the 1e-6 floor avoids
    // dividing by zero when the step is zero as well.
    const int sections = std::max(1, static_cast<int>(std::ceil(length / std::max(step, 1e-6f))));
    out.reserve(static_cast<size_t>(sections) + 1);
    for (int i = 0; i <= sections; ++i) {
        // Computed from the index instead of adding up steps, so rounding doesn't build up and the
        // last point is at exactly 1.
        const float t = static_cast<float>(i) / static_cast<float>(sections);
        glm::vec3 position, tangent, up;
        path->Evaluate(t, position, tangent, up);
        RibbonPoint p;
        p.up = up;
        const glm::vec3 right = glm::cross(up, tangent);  // left-handed: up x forward = right
        // Where up and tangent are parallel the cross product vanishes and can't be normalised;
        // the point then keeps RibbonPoint's default right, (1, 0, 0).
        if (glm::dot(right, right) > 1e-12f) p.right = glm::normalize(right);
        p.position = position + up * elevation;
        p.distance = length * t;
        out.push_back(p);
    }
    return true;
}

}  // namespace engine
