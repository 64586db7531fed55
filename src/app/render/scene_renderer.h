#pragma once

#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

#include "app/render/gl_program.h"
#include "app/render/mesh_builder.h"
#include "app/render/still_scene.h"
#include "app/render/view_cells.h"
#include "engine/object.h"

namespace engine {
class GameObject;
class MeshRenderer;
class World;
}  // namespace engine

namespace app {

// Draws the world's 3D content from the engine's render-facing data: a sky that fades from the
// fog colour at the horizon to a deeper blue overhead, the main camera's view of every enabled
// mesh renderer, lit by the first light with distance fog, then blob shadows under the cars and
// particle effects as billboards. A mesh that has kept still for a while (a level's city, road
// and markings) goes into a buffer that is built once and drawn as it is; what moves, and what
// rides on a spline animator, is rebuilt on the CPU each frame into streamed buffers. A still
// mesh that moves, changes or goes away has the still buffer built again (StillScene builds
// again only what that reaches). The still buffer is laid out in squares of the ground: a frame
// draws only the squares in the camera's view, the nearest first. Ground that a higher opaque
// layer of ground hides (the grass under a road, a lane where a road crosses it) is left out of
// it.
//
// Shadows, in place of a shadow map (a second pass over the whole city that software GL cannot
// afford at 60 frames a second): every tall still box casts its outline along the light onto
// the ground, built with the still buffer, and what rides a spline keeps its soft blob.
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
    // What the renderer knows of a mesh: where it was drawn, for how many frames it has stayed
    // there, and what it rides on.
    struct Tracked {
        engine::ObjectId id;  // the mesh (a destroyed one's address may come again)
        glm::mat4 matrix{1.f};
        glm::vec4 color{0.f};
        glm::vec3 size{0.f};
        int shape = 0;
        const void* spline = nullptr;
        // The nearest object above it (or its own) with a spline animator: what moves it, so
        // that it is never still, and what may cast its blob shadow.
        const engine::GameObject* rider = nullptr;
        uint64_t seen = 0;  // the last frame it was drawn
        int stillFrames = 0;
        bool inStill = false;
    };
    // A mesh to draw this frame that is not in the still buffer.
    struct Moving {
        const engine::MeshRenderer* mesh;
        const Tracked* tracked;
    };

    // Tracks every mesh, builds the still buffer again when it no longer holds what it should,
    // and builds those of the others that `frustum` sees.
    void CollectMeshes(engine::World& world, const glm::vec3& lightDirection,
                       const Frustum& frustum);
    void BuildStill(const std::vector<engine::MeshRenderer*>& meshes,
                    const glm::vec3& lightDirection);
    // Uploads the stretch `written` of `vertices` into `buffer`, whose room (in vertices) it
    // renews when they outgrow it, and leaves it bound.
    template <class Vertex>
    static void Refresh(StreamBuffer& buffer, size_t& room, const std::vector<Vertex>& vertices,
                        Written written);
    // Draws the cells in [begin, end) that the camera sees, nearest first, from the bound array.
    void DrawCells(const std::vector<Cell>& cells, size_t begin, size_t end, const Frustum& frustum,
                   const glm::vec3& eye);
    // Blob shadows of what rides a spline, from the meshes that CollectMeshes saw move.
    void CollectShadows(const Frustum& frustum);
    void CollectParticles(engine::World& world, const glm::vec3& right, const glm::vec3& up);

    GlProgram lit_;
    GlProgram sprite_;
    GlProgram sky_;
    GlProgram flat_;
    StreamBuffer skyBuffer_;
    StillScene still_;
    StreamBuffer stillBuffer_;
    StreamBuffer stillShadowBuffer_;
    size_t stillRoom_ = 0, stillShadowRoom_ = 0;  // vertices the buffers have room for
    std::vector<std::pair<float, size_t>> visible_;
    std::unordered_map<const engine::MeshRenderer*, Tracked> tracked_;
    uint64_t frame_ = 0;
    std::vector<Moving> moving_;
    int framesSinceStillBuild_ = 0;
    StreamBuffer litBuffer_;
    StreamBuffer spriteBuffer_;
    std::vector<MeshVertex> litVertices_;
    std::vector<SpriteVertex> spriteVertices_;
    std::vector<engine::RibbonPoint> ribbon_;
};

}  // namespace app
