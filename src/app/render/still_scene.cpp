#include "app/render/still_scene.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "app/render/ground_cut.h"
#include "engine/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/spline/spline_animator.h"
#include "engine/spline/spline_container.h"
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

bool SameKnots(const std::vector<engine::SplineKnot>& a, const std::vector<engine::SplineKnot>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const engine::SplineKnot& x, const engine::SplineKnot& y) {
                          return x.position == y.position && x.tangentIn == y.tangentIn &&
                                 x.tangentOut == y.tangentOut && x.rotation == y.rotation;
                      });
}

}  // namespace

const engine::GameObject* SplineRider(const engine::GameObject& object) {
    for (const engine::GameObject* o = &object; o; o = o->parent())
        if (o->GetComponent<engine::SplineAnimator>()) return o;
    return nullptr;
}

int StillScene::Layer(engine::MeshRenderer::Shape shape) {
    using Shape = engine::MeshRenderer::Shape;
    return shape == Shape::Plane ? 2 : shape == Shape::Ribbon ? 1 : 0;
}

bool StillScene::Inputs::Matches(const engine::MeshRenderer& mesh, float covered) const {
    if (id != mesh.id() || shape != mesh.shape || matrix != mesh.transform().localToWorldMatrix() ||
        size != mesh.size || color != mesh.color || coveredHalf != covered)
        return false;
    if (shape != engine::MeshRenderer::Shape::Ribbon) return true;
    const engine::SplineContainer* path = mesh.spline.get();
    if (width != mesh.width || ribbonStep != mesh.ribbonStep || elevation != mesh.elevation ||
        markingWidth != mesh.markingWidth || dash != mesh.centerDashLength ||
        edgeColor != mesh.edgeMarkingColor || centerColor != mesh.centerMarkingColor ||
        spline != path)
        return false;
    return !path || (splineMatrix == path->transform().localToWorldMatrix() &&
                     closed == path->spline().closed() && SameKnots(knots, path->spline().knots()));
}

void StillScene::Inputs::Take(const engine::MeshRenderer& mesh, float covered) {
    id = mesh.id();
    shape = mesh.shape;
    matrix = mesh.transform().localToWorldMatrix();
    size = mesh.size;
    color = mesh.color;
    coveredHalf = covered;
    width = mesh.width;
    ribbonStep = mesh.ribbonStep;
    elevation = mesh.elevation;
    markingWidth = mesh.markingWidth;
    dash = mesh.centerDashLength;
    edgeColor = mesh.edgeMarkingColor;
    centerColor = mesh.centerMarkingColor;
    const engine::SplineContainer* path = mesh.spline.get();
    spline = path;
    knots.clear();
    if (path && shape == engine::MeshRenderer::Shape::Ribbon) {
        splineMatrix = path->transform().localToWorldMatrix();
        knots = path->spline().knots();
        closed = path->spline().closed();
    }
}

void StillScene::Make(Made& made, const engine::MeshRenderer& mesh) {
    // What it hides of the ground under it. Opaque ground: a ribbon or an upright plane no
    // higher than the ground's top hides the ground a little under it, up to its edges less the
    // margin that lets its edge be seen past from any slant.
    made.covers.clear();
    const bool isRibbon = mesh.shape == engine::MeshRenderer::Shape::Ribbon;
    const bool hasRibbon = isRibbon && mesh.BuildRibbon(ribbon_);
    if (mesh.color.a >= 1.f && hasRibbon) {
        float low = 1e30f, high = -1e30f;
        for (const engine::RibbonPoint& p : ribbon_) {
            low = std::min(low, p.position.y);
            high = std::max(high, p.position.y);
        }
        if (high <= GroundCuts::kGroundTop) {
            for (GroundOutline& quad : mesh_builder::RibbonCover(ribbon_, mesh.width, kCoverMargin))
                made.covers.push_back(
                    {std::move(quad), 0.f, low - kCoverDepth, low - kCoverGap, ++tags_});
        }
    } else if (mesh.color.a >= 1.f && mesh.shape == engine::MeshRenderer::Shape::Plane) {
        const glm::mat4& m = mesh.transform().localToWorldMatrix();
        const float y = m[3].y;
        if (y <= GroundCuts::kGroundTop && glm::normalize(glm::vec3(m[1])).y >= 0.999f) {
            GroundOutline outline;
            for (const glm::vec2 c : {glm::vec2(-0.5f, -0.5f), glm::vec2(0.5f, -0.5f),
                                      glm::vec2(0.5f, 0.5f), glm::vec2(-0.5f, 0.5f)}) {
                const glm::vec3 p(m * glm::vec4(glm::vec3(c.x, 0.f, c.y) * mesh.size, 1.f));
                outline.emplace_back(p.x, p.z);
            }
            made.covers.push_back(
                {std::move(outline), kCoverMargin, y - kCoverDepth, y - kCoverGap, ++tags_});
        }
    }

    // Built where there is room, then kept in as little as it needs.
    piece_.clear();
    if (hasRibbon)
        mesh_builder::AppendRibbon(piece_, ribbon_, mesh, made.inputs.coveredHalf);
    else if (!isRibbon)
        mesh_builder::AppendShape(piece_, mesh.shape, made.inputs.matrix, mesh.size, mesh.color);
    made.uncut.assign(piece_.begin(), piece_.end());
    made.uncut.shrink_to_fit();
    made.groundLow = glm::vec2(1e30f);
    made.groundHigh = glm::vec2(-1e30f);
    for (const MeshVertex& v : made.uncut) {
        made.groundLow = glm::min(made.groundLow, glm::vec2(v.position.x, v.position.z));
        made.groundHigh = glm::max(made.groundHigh, glm::vec2(v.position.x, v.position.z));
    }
    made.cut = false;
    const glm::mat4& m = made.inputs.matrix;
    made.caster = mesh.shape == engine::MeshRenderer::Shape::Box &&
                  mesh.size.y * glm::length(glm::vec3(m[1])) >= kCasterMinHeight;
    if (made.shadowMade) shadows_.Mark(made.shadow);
    made.shadowMade = false;
    made.shadow = {};
}

template <class Vertex>
void StillScene::Compact(std::span<CellMerge<Vertex>> merges, std::vector<Vertex>& vertices,
                         Written& written) {
    // Squares that grew leave the room they had unused: once it is a fifth of the array, the
    // array is written again without it.
    size_t live = 0;
    for (const CellMerge<Vertex>& merge : merges)
        live += merge.Live();
    if (vertices.size() <= live + live / 4) return;
    std::vector<Vertex> from;
    from.swap(vertices);
    vertices.reserve(live);
    for (CellMerge<Vertex>& merge : merges)
        merge.Compact(from, vertices);
    written.Add(0, vertices.size());
}

void StillScene::Forget(const Made& made) {
    layers_[made.layer].Mark(made.laid);
    if (made.shadowMade) shadows_.Mark(made.shadow);
}

void StillScene::Build(const std::vector<const engine::MeshRenderer*>& meshes,
                       const glm::vec3& lightDirection) {
    ++builds_;
    std::vector<const engine::MeshRenderer*> ribbons;
    for (const engine::MeshRenderer* mesh : meshes)
        if (mesh->shape == engine::MeshRenderer::Shape::Ribbon) ribbons.push_back(mesh);
    // What changed is made again.
    order_.clear();
    bool reordered = false, kept = false;
    size_t lastIndex = 0;
    for (const engine::MeshRenderer* mesh : meshes) {
        const float covered =
            mesh->shape == engine::MeshRenderer::Shape::Ribbon ? CoveredHalf(*mesh, ribbons) : 0.f;
        auto [at, fresh] = made_.try_emplace(mesh);
        Made& made = at->second;
        // The meshes of the last build keep their order among themselves, or every square is
        // put together again.
        if (!fresh) {
            reordered = reordered || (kept && made.index <= lastIndex);
            lastIndex = made.index;
            kept = true;
        }
        if (fresh || !made.inputs.Matches(*mesh, covered)) {
            made.inputs.Take(*mesh, covered);
            Make(made, *mesh);
        }
        made.index = order_.size();
        made.build = builds_;
        order_.push_back(&made);
    }
    if (made_.size() > meshes.size()) {
        std::erase_if(made_, [&](const auto& entry) {
            if (entry.second.build == builds_) return false;
            Forget(entry.second);
            return true;
        });
    }
    if (reordered) {
        for (CellMerge<MeshVertex>& layer : layers_)
            layer.MarkAll();
        shadows_.MarkAll();
    }

    // A mesh is cut again when it changed or the covers near it are no longer those that cut it.
    coverTags_.clear();
    for (const Made* made : order_)
        for (const Cover& c : made->covers)
            coverTags_.push_back(c.tag);
    const bool groundChanged = coverTags_ != groundTags_;
    if (groundChanged) {
        ground_ = GroundCuts();
        for (const Made* made : order_)
            for (const Cover& c : made->covers)
                ground_.AddCover(c.outline, c.margin, c.low, c.high, c.tag);
        groundTags_.swap(coverTags_);
    }
    for (Made* made : order_) {
        if (groundChanged || !made->cut) {
            near_.clear();
            if (!made->uncut.empty()) ground_.TagsNear(made->groundLow, made->groundHigh, near_);
        }
        if (!made->cut || (groundChanged && near_ != made->cutBy)) {
            layers_[made->layer].Mark(made->laid);
            if (near_.empty()) {
                made->laid.Split(made->uncut, kCellSize);  // no cover reaches it
            } else {
                piece_ = made->uncut;
                ground_.Cut(piece_);
                made->laid.Split(piece_, kCellSize);
            }
            made->layer = Layer(made->inputs.shape);
            layers_[made->layer].Mark(made->laid);
            made->cutBy.swap(near_);
            made->cut = true;
        }
        if (made->caster && (!made->shadowMade || made->light != lightDirection)) {
            if (made->shadowMade) shadows_.Mark(made->shadow);
            shadowPiece_.clear();
            AppendGroundShadow(shadowPiece_, made->inputs.matrix, made->inputs.size,
                               lightDirection);
            made->shadow.Split(shadowPiece_, kCellSize);
            shadows_.Mark(made->shadow);
            made->light = lightDirection;
            made->shadowMade = true;
        }
    }

    // Then the squares that changed are put together again.
    for (auto& layer : parts_)
        layer.clear();
    shadowParts_.clear();
    for (const Made* made : order_) {
        parts_[made->layer].push_back(&made->laid);
        if (made->caster) shadowParts_.push_back(&made->shadow);
    }
    for (int layer = 0; layer < kLayers; ++layer)
        layers_[layer].Build(parts_[layer], vertices_, written_);
    shadows_.Build(shadowParts_, shadowVertices_, shadowsWritten_);
    Compact<MeshVertex>(layers_, vertices_, written_);
    Compact<SpriteVertex>(std::span(&shadows_, 1), shadowVertices_, shadowsWritten_);
    cells_.clear();
    for (int layer = 0; layer < kLayers; ++layer) {
        layers_[layer].AppendCells(cells_);
        layerEnd_[layer] = cells_.size();
    }
    shadowCells_.clear();
    shadows_.AppendCells(shadowCells_);
}

}  // namespace app
