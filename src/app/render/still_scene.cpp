#include "app/render/still_scene.h"

#include <algorithm>
#include <cmath>

#include "app/render/ground_cut.h"
#include "engine/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/spline/spline_animator.h"
#include "engine/transform.h"

namespace app {
namespace {

// A ribbon under an opaque one on the same path is drawn only where it shows: outside the upper
// one's width less this margin, which keeps the lower one seen past the upper one's raised edge
// from any slant the camera takes.
constexpr float kCoverMargin = 0.3f;
// Still boxes at least this tall cast a ground shadow (bodies of buildings, posts, trunks; not
// windows or paint), laid this high: over the road, under the painted markings.
constexpr float kCasterMinHeight = 2.f;
constexpr float kGroundShadowHeight = 0.09f;
constexpr glm::vec4 kGroundShadowColor{0.05f, 0.07f, 0.15f, 0.32f};
// A layer of ground hides the ground under it by no more than this, and lies at least this much
// above it: what a step of ground seen past its edge from far off and low down shows beneath it
// must be there.
constexpr float kCoverDepth = 0.15f;
constexpr float kCoverGap = 0.001f;

// The outline of a box's shadow on the ground plane: its corners moved along the light down to
// `height`, wrapped in their convex hull, as a fan of flat sprite triangles.
void AppendGroundShadow(std::vector<SpriteVertex>& out, const glm::mat4& model,
                        const glm::vec3& size, const glm::vec3& light) {
    if (light.y > -0.05f) return;  // a sun at the horizon casts nothing useful
    std::vector<glm::vec2> points;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 c((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                          (corner & 4) ? 0.5f : -0.5f);
        const glm::vec3 p(model * glm::vec4(c * size, 1.f));
        const float along = (p.y - kGroundShadowHeight) / -light.y;
        const glm::vec3 g = p + light * std::max(along, 0.f);
        points.emplace_back(g.x, g.z);
    }
    std::sort(points.begin(), points.end(), [](const glm::vec2& a, const glm::vec2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    auto cross = [](const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<glm::vec2> hull;
    for (int pass = 0; pass < 2; ++pass) {
        const size_t start = hull.size();
        for (const glm::vec2& p : points) {
            while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0)
                hull.pop_back();
            hull.push_back(p);
        }
        hull.pop_back();
        std::reverse(points.begin(), points.end());
    }
    for (size_t i = 1; i + 1 < hull.size(); ++i) {
        for (const glm::vec2& p : {hull[0], hull[i], hull[i + 1]})
            out.push_back({{p.x, kGroundShadowHeight, p.y}, {0.f, 0.f}, kGroundShadowColor});
    }
}

// Half the width of the middle band of `ribbon` that an opaque ribbon among `over` on the same
// path, above it, hides.
float CoveredHalf(const engine::MeshRenderer& ribbon,
                  const std::vector<const engine::MeshRenderer*>& over) {
    float covered = 0.f;
    for (const engine::MeshRenderer* other : over) {
        if (other->spline.get() == ribbon.spline.get() && other->elevation > ribbon.elevation &&
            other->color.a >= 1.f)
            covered = std::max(covered, other->width * 0.5f - kCoverMargin);
    }
    return covered;
}

// What a still mesh hides of the ground under it. Opaque ground: a ribbon or an upright plane
// no higher than the ground's top hides the ground a little under it, up to its edges less the
// margin that lets its edge be seen past from any slant.
void AddGroundCover(GroundCuts& ground, const engine::MeshRenderer& mesh,
                    std::vector<engine::RibbonPoint>& ribbon) {
    if (mesh.color.a < 1.f) return;
    if (mesh.shape == engine::MeshRenderer::Shape::Ribbon) {
        if (!mesh.BuildRibbon(ribbon)) return;
        float low = 1e30f, high = -1e30f;
        for (const engine::RibbonPoint& p : ribbon) {
            low = std::min(low, p.position.y);
            high = std::max(high, p.position.y);
        }
        if (high > GroundCuts::kGroundTop) return;
        for (const GroundOutline& quad :
             mesh_builder::RibbonCover(ribbon, mesh.width, kCoverMargin))
            ground.AddCover(quad, 0.f, low - kCoverDepth, low - kCoverGap);
    } else if (mesh.shape == engine::MeshRenderer::Shape::Plane) {
        const glm::mat4& m = mesh.transform().localToWorldMatrix();
        const float y = m[3].y;
        if (y > GroundCuts::kGroundTop || glm::normalize(glm::vec3(m[1])).y < 0.999f) return;
        GroundOutline outline;
        for (const glm::vec2 c : {glm::vec2(-0.5f, -0.5f), glm::vec2(0.5f, -0.5f),
                                  glm::vec2(0.5f, 0.5f), glm::vec2(-0.5f, 0.5f)}) {
            const glm::vec3 p(m * glm::vec4(glm::vec3(c.x, 0.f, c.y) * mesh.size, 1.f));
            outline.emplace_back(p.x, p.z);
        }
        ground.AddCover(outline, kCoverMargin, y - kCoverDepth, y - kCoverGap);
    }
}

}  // namespace

const engine::GameObject* SplineRider(const engine::GameObject& object) {
    for (const engine::GameObject* o = &object; o; o = o->parent())
        if (o->GetComponent<engine::SplineAnimator>()) return o;
    return nullptr;
}

int StillScene::Layer(const engine::MeshRenderer& mesh) {
    using Shape = engine::MeshRenderer::Shape;
    return mesh.shape == Shape::Plane ? 2 : mesh.shape == Shape::Ribbon ? 1 : 0;
}

void StillScene::Build(const std::vector<const engine::MeshRenderer*>& meshes,
                       const glm::vec3& lightDirection) {
    std::vector<const engine::MeshRenderer*> ribbons;
    for (const engine::MeshRenderer* mesh : meshes)
        if (mesh->shape == engine::MeshRenderer::Shape::Ribbon) ribbons.push_back(mesh);
    GroundCuts ground;
    for (const engine::MeshRenderer* mesh : meshes)
        AddGroundCover(ground, *mesh, ribbon_);
    std::vector<MeshVertex> layers[kLayers], piece;
    std::vector<SpriteVertex> shadows;
    for (const engine::MeshRenderer* mesh : meshes) {
        piece.clear();
        mesh_builder::AppendMesh(
            piece, *mesh, ribbon_,
            mesh->shape == engine::MeshRenderer::Shape::Ribbon ? CoveredHalf(*mesh, ribbons) : 0.f);
        ground.Cut(piece);
        std::vector<MeshVertex>& layer = layers[Layer(*mesh)];
        layer.insert(layer.end(), piece.begin(), piece.end());
        const glm::mat4& m = mesh->transform().localToWorldMatrix();
        if (mesh->shape == engine::MeshRenderer::Shape::Box &&
            mesh->size.y * glm::length(glm::vec3(m[1])) >= kCasterMinHeight)
            AppendGroundShadow(shadows, m, mesh->size, lightDirection);
    }
    vertices_.clear();
    cells_.clear();
    for (int layer = 0; layer < kLayers; ++layer) {
        SplitIntoCells(layers[layer], kCellSize, vertices_, cells_);
        layerEnd_[layer] = cells_.size();
    }
    shadowVertices_.clear();
    shadowCells_.clear();
    SplitIntoCells(shadows, kCellSize, shadowVertices_, shadowCells_);
}

}  // namespace app
