#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/render/ground_cut.h"
#include "app/render/mesh_builder.h"
#include "app/render/view_cells.h"
#include "engine/object.h"
#include "engine/spline/spline_knot.h"

namespace engine {
class GameObject;
class MeshRenderer;
}  // namespace engine

namespace app {

// The nearest object above `object` (or itself) with a spline animator: what moves it.
const engine::GameObject* SplineRider(const engine::GameObject& object);

// The geometry of the meshes that keep still, built on the CPU for one upload: their triangles
// laid out layer by layer in squares of the ground (Cell), with the ground that a higher opaque
// layer of ground hides left out, and the ground shadows of the tall boxes among them.
//
// A build keeps what it made of each mesh: the next one builds again only the meshes that
// changed and those whose ground a changed cover reaches, and copies the rest. What it makes is
// what a build from nothing makes, the same triangles in the same order.
class StillScene {
  public:
    static constexpr int kLayers = 3;  // solids, then ribbons, then planes
    static constexpr float kCellSize = 32.f;

    // Solid shapes first, then the road and lane ribbons, then the ground planes: what lies on
    // top is drawn before what it hides, so the depth test spares the shading of hidden ground.
    static int Layer(engine::MeshRenderer::Shape shape);

    // Builds the geometry of `meshes`, in their order, lit from `lightDirection`.
    void Build(const std::vector<const engine::MeshRenderer*>& meshes,
               const glm::vec3& lightDirection);

    // The cells' vertices (with unused stretches between some of them).
    const std::vector<MeshVertex>& vertices() const { return vertices_; }
    // Layer by layer: those of layer l end at layerEnd(l).
    const std::vector<Cell>& cells() const { return cells_; }
    size_t layerEnd(int layer) const { return layerEnd_[layer]; }
    const std::vector<SpriteVertex>& shadowVertices() const { return shadowVertices_; }
    const std::vector<Cell>& shadowCells() const { return shadowCells_; }
    // The stretches of vertices() and shadowVertices() written since the last call: what an
    // upload of them must refresh.
    std::pair<Written, Written> TakeWritten() {
        return {std::exchange(written_, {}), std::exchange(shadowsWritten_, {})};
    }

  private:
    // What the geometry of a mesh is made from, besides the covers over its ground.
    struct Inputs {
        engine::ObjectId id;
        engine::MeshRenderer::Shape shape{};
        glm::mat4 matrix{1.f};
        glm::vec3 size{0.f};
        glm::vec4 color{0.f};
        float coveredHalf = 0.f;
        // A ribbon's own fields and its path.
        float width = 0.f, ribbonStep = 0.f, elevation = 0.f, markingWidth = 0.f, dash = 0.f;
        glm::vec4 edgeColor{0.f}, centerColor{0.f};
        const void* spline = nullptr;
        glm::mat4 splineMatrix{1.f};
        std::vector<engine::SplineKnot> knots;
        bool closed = false;

        bool Matches(const engine::MeshRenderer& mesh, float covered) const;
        void Take(const engine::MeshRenderer& mesh, float covered);
    };
    struct Cover {
        std::vector<glm::vec2> outline;
        float margin, low, high;
        uint64_t tag;
    };
    // What a build made of a mesh.
    struct Made {
        Inputs inputs;
        std::vector<Cover> covers;
        std::vector<MeshVertex> uncut;
        glm::vec2 groundLow{0.f}, groundHigh{0.f};  // the uncut triangles' bounds in x and z
        std::vector<uint64_t> cutBy;  // the tags of the covers near its ground, when cut
        bool cut = false;
        int layer = 0;  // of `laid`
        CellLayout<MeshVertex> laid;
        bool caster = false;  // of a ground shadow
        bool shadowMade = false;
        glm::vec3 light{0.f};
        CellLayout<SpriteVertex> shadow;
        uint64_t build = 0;  // the last build that had it
        size_t index = 0;    // and its place in that build
    };

    void Make(Made& made, const engine::MeshRenderer& mesh);
    // Its squares are put together again.
    void Forget(const Made& made);
    template <class Vertex>
    static void Compact(std::span<CellMerge<Vertex>> merges, std::vector<Vertex>& vertices,
                        Written& written);

    std::unordered_map<const engine::MeshRenderer*, Made> made_;
    std::vector<Made*> order_;  // the meshes of the last build, in their order
    uint64_t builds_ = 0;
    uint64_t tags_ = 0;
    GroundCuts ground_;
    std::vector<uint64_t> groundTags_;  // of ground_'s covers, in order
    std::vector<uint64_t> coverTags_;
    CellMerge<MeshVertex> layers_[kLayers];
    CellMerge<SpriteVertex> shadows_;
    std::vector<const CellLayout<MeshVertex>*> parts_[kLayers];
    std::vector<const CellLayout<SpriteVertex>*> shadowParts_;
    std::vector<uint64_t> near_;
    std::vector<MeshVertex> piece_;
    std::vector<SpriteVertex> shadowPiece_;
    std::vector<MeshVertex> vertices_;
    Written written_, shadowsWritten_;
    std::vector<Cell> cells_;
    size_t layerEnd_[kLayers] = {0, 0, 0};
    std::vector<SpriteVertex> shadowVertices_;
    std::vector<Cell> shadowCells_;
    std::vector<engine::RibbonPoint> ribbon_;
};

}  // namespace app
