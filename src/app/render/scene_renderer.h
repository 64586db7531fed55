#pragma once

#include <vector>

#include "app/render/gl_program.h"
#include "app/render/mesh_builder.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace app {

// Draws the world's 3D content from the engine's render-facing data: the main camera's view of
// every enabled mesh renderer, lit by the first light with distance fog, then blob shadows
// under the cars and particle effects as billboards. Everything is rebuilt on the CPU each
// frame into two streamed buffers (lit and blended), two draw calls.
class SceneRenderer {
  public:
    // False after an error line when the shaders do not build.
    bool Init();
    // Clears and draws into the current framebuffer of `width` x `height` pixels.
    void Draw(engine::World& world, int width, int height);

    // What drives along a spline gets a blob shadow under its meshes: the player's car mount and
    // the traffic cars.
    static bool CastsBlobShadow(const engine::GameObject& object);

  private:
    void CollectMeshes(engine::World& world);
    void CollectShadows(engine::World& world);
    void CollectParticles(engine::World& world, const glm::vec3& right, const glm::vec3& up);

    GlProgram lit_;
    GlProgram sprite_;
    StreamBuffer litBuffer_;
    StreamBuffer spriteBuffer_;
    std::vector<MeshVertex> litVertices_;
    std::vector<SpriteVertex> spriteVertices_;
    std::vector<engine::RibbonPoint> ribbon_;
};

}  // namespace app
