#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "app/render/mesh_builder.h"
#include "app/render/view_cells.h"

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
class StillScene {
  public:
    static constexpr int kLayers = 3;  // solids, then ribbons, then planes
    static constexpr float kCellSize = 32.f;

    // Solid shapes first, then the road and lane ribbons, then the ground planes: what lies on
    // top is drawn before what it hides, so the depth test spares the shading of hidden ground.
    static int Layer(const engine::MeshRenderer& mesh);

    // Builds the geometry of `meshes`, in their order, lit from `lightDirection`.
    void Build(const std::vector<const engine::MeshRenderer*>& meshes,
               const glm::vec3& lightDirection);

    const std::vector<MeshVertex>& vertices() const { return vertices_; }
    // Layer by layer: those of layer l end at layerEnd(l).
    const std::vector<Cell>& cells() const { return cells_; }
    size_t layerEnd(int layer) const { return layerEnd_[layer]; }
    const std::vector<SpriteVertex>& shadowVertices() const { return shadowVertices_; }
    const std::vector<Cell>& shadowCells() const { return shadowCells_; }

  private:
    std::vector<MeshVertex> vertices_;
    std::vector<Cell> cells_;
    size_t layerEnd_[kLayers] = {0, 0, 0};
    std::vector<SpriteVertex> shadowVertices_;
    std::vector<Cell> shadowCells_;
    std::vector<engine::RibbonPoint> ribbon_;
};

}  // namespace app
