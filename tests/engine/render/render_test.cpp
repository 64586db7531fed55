/*
 * Checks the data side of rendering without drawing anything: ribbon points built along a spline,
 * the lists of meshes, cameras and lights that a scene registers, and the camera matrices. Scenes
 * come either from JSON parsed into a prefab and instantiated, or from objects created directly in
 * the fixture's world. The tests then read the components or the world's RenderSystem and compare
 * numbers worked out by hand. Some also look at the captured log, to see that good content raised
 * no error and bad content was reported.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/spline/spline_container.h"
#include "engine/world.h"

using engine::Camera;
using engine::GameObject;
using engine::MeshRenderer;
using engine::RibbonPoint;

namespace {

// The world is a member, so it exists before SetUp() and before a test body creates objects, and
// each test starts with an empty one.
class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        // Messages captured earlier are dropped first, so the later checks on ErrorCount() and
        // Contains() speak of this test alone.
        engine::Log::ClearCaptured();
    }
    // Gives null when the JSON does not parse, which is why the tests assert on the result before
    // searching below it.
    GameObject* Load(const char* json) {
        auto prefab = engine::Prefab::Parse(json, "render");
        return prefab ? prefab->Instantiate() : nullptr;
    }
    engine::World world;
};

// Compares component by component with a tolerance, since rotations and matrix products leave
// small rounding errors that an exact comparison would reject.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST_F(RenderTest, RibbonFollowsItsSplineInWorldSpace) {
    // The road's knots are local and run 20 units along +z; its object stands at x = 5, so
    // world-space points have to show that offset. The lane leaves out step, width and elevation
    // and so runs on the defaults.
    GameObject* level = Load(R"({"name": "Level", "children": [
      {"name": "Road", "position": [5, 0, 0],
       "components": [{"type": "SplineContainer", "spline": {"knots": [[0, 0, 0], [0, 0, 10], [0, 0, 20]]}},
                      {"type": "MeshRenderer", "shape": "Ribbon", "spline": "Road", "width": 6,
                       "ribbonStep": 0.75, "elevation": 0.1, "color": [0.2, 0.2, 0.2, 1],
                       "edgeMarkingColor": [1, 1, 1, 1], "centerDashLength": 2}]},
      {"name": "Lane",
       "components": [{"type": "SplineContainer", "spline": {"knots": [[0, 0, 0], [10, 0, 0]]}},
                      {"type": "MeshRenderer", "shape": "Ribbon", "spline": "Lane"}]}]})");
    ASSERT_NE(level, nullptr);
    auto* road = level->transform().Find("Road")->gameObject().GetComponent<MeshRenderer>();
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->shape, MeshRenderer::Shape::Ribbon);
    EXPECT_EQ(road->edgeMarkingColor, glm::vec4(1.f));
    // No centre marking colour is given in the JSON, and the default is fully transparent even
    // though a dash length is set.
    EXPECT_EQ(road->centerMarkingColor.a, 0.f);
    EXPECT_EQ(road->centerDashLength, 2.f);

    std::vector<RibbonPoint> points;
    ASSERT_TRUE(road->BuildRibbon(points));
    // 20 / 0.75 is 26.67, rounded up to 27 equal steps of about 0.74, which need 28 points.
    // Rounding down would stretch the steps beyond the limit.
    ASSERT_EQ(points.size(), 28u) << "20 units in steps of at most 0.75";
    // The 0.1 in y is the ribbon's elevation, added on top of the spline's own height.
    ExpectNear(points.front().position, {5.f, 0.1f, 0.f});
    ExpectNear(points.back().position, {5.f, 0.1f, 20.f});
    for (size_t i = 0; i < points.size(); ++i) {
        ExpectNear(points[i].right, {1, 0, 0});
        ExpectNear(points[i].up, {0, 1, 0});
        EXPECT_NEAR(points[i].distance, 20.f * static_cast<float>(i) / 27.f, 1e-3f);
        if (i > 0) {
            EXPECT_NEAR(glm::distance(points[i].position, points[i - 1].position), 20.f / 27.f,
                        1e-2f);
        }
    }

    // Heading along +x, the right-hand side is -z.
    auto* lane = level->transform().Find("Lane")->gameObject().GetComponent<MeshRenderer>();
    // The vector still holds the road's 28 points; a size of 11 afterwards shows that a build
    // replaces the contents instead of appending. Ten units in 11 points are steps of one unit, so
    // point 5 lies at x = 5.
    ASSERT_TRUE(lane->BuildRibbon(points));
    ASSERT_EQ(points.size(), 11u);
    ExpectNear(points[5].position, {5, 0, 0});
    ExpectNear(points[5].right, {0, 0, -1});
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
}

TEST_F(RenderTest, RibbonWithoutAPathBuildsNothing) {
    auto* mesh = GameObject::Create("Loose")->AddComponent<MeshRenderer>();
    mesh->shape = MeshRenderer::Shape::Ribbon;
    // Starts with three points so that the check below proves a failed build empties the vector
    // rather than leaving old points in it.
    std::vector<RibbonPoint> points(3);
    EXPECT_FALSE(mesh->BuildRibbon(points));
    EXPECT_TRUE(points.empty());
    mesh->spline = mesh->gameObject().AddComponent<engine::SplineContainer>();
    EXPECT_FALSE(mesh->BuildRibbon(points)) << "an empty spline";

    GameObject* path = GameObject::Create("Path");
    auto* container = path->AddComponent<engine::SplineContainer>();
    engine::SplineKnot knot;
    container->spline().AddKnot(knot);
    knot.position = {0, 0, 4};
    container->spline().AddKnot(knot);
    mesh->spline = container;
    // With two knots the same mesh builds, so the failure further down can only come from the
    // path's destruction.
    EXPECT_TRUE(mesh->BuildRibbon(points));
    GameObject::Destroy(path);
    // Destroyed objects go at the end of a frame, so one tick has to pass before the mesh finds
    // its path missing.
    world.Tick(0);
    EXPECT_FALSE(mesh->BuildRibbon(points)) << "the path was destroyed";
}

TEST_F(RenderTest, PrimitivesCamerasAndLightsLoadAndRegister) {
    GameObject* scene = Load(R"({"name": "Scene", "children": [
      {"name": "Car", "components": [{"type": "MeshRenderer", "shape": "Box", "size": [1.8, 1, 4],
                                      "color": [1, 0, 0, 1]}]},
      {"name": "Wheel", "components": [{"type": "MeshRenderer", "shape": "Cylinder"}]},
      {"name": "Odd", "components": [{"type": "MeshRenderer", "shape": "Teapot"}]},
      {"name": "Overlay", "components": [{"type": "Camera"}]},
      {"name": "Main", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 50,
        "farClipPlane": 300, "fogDensity": 0.01, "fogColor": [0.8, 0.8, 0.9, 1]}]},
      {"name": "Sun", "rotation": [90, 0, 0], "components": [{"type": "Light", "lightType": "Directional",
        "intensity": 1.2}]}]})");
    ASSERT_NE(scene, nullptr);
    auto& render = world.GetSystem<engine::RenderSystem>();
    ASSERT_EQ(render.meshes().size(), 3u);
    // The list follows the order of the objects in the JSON: Car, Wheel, Odd.
    EXPECT_EQ(render.meshes()[0]->size, glm::vec3(1.8f, 1.f, 4.f));
    EXPECT_EQ(render.meshes()[0]->color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(render.meshes()[1]->shape, MeshRenderer::Shape::Cylinder);
    EXPECT_EQ(render.meshes()[2]->shape, MeshRenderer::Shape::Box) << "unknown shapes stay boxes";
    EXPECT_TRUE(engine::Log::Contains("bad value \"Teapot\""));

    // Overlay comes first in the scene, yet the camera tagged MainCamera is chosen. Once that one
    // is inactive, the untagged Overlay takes its place.
    Camera* main = render.mainCamera();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->gameObject().name(), "Main");
    EXPECT_EQ(main->fieldOfView, 50.f);
    EXPECT_EQ(main->farClipPlane, 300.f);
    EXPECT_EQ(main->fogDensity, 0.01f);
    main->gameObject().SetActive(false);
    EXPECT_EQ(render.mainCamera()->gameObject().name(), "Overlay");

    ASSERT_EQ(render.lights().size(), 1u);
    EXPECT_EQ(render.lights()[0]->intensity, 1.2f);
    ExpectNear(render.lights()[0]->direction(), {0, -1, 0});  // pitched down 90 degrees
}

TEST_F(RenderTest, CameraMatricesLookAlongForward) {
    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->nearClipPlane = 1.f;
    camera->farClipPlane = 100.f;
    camera->transform().setPosition({10, 2, 0});
    camera->transform().setLocalEulerAngles({0, 90, 0});  // forward is +x
    const glm::mat4 view = camera->ViewMatrix();
    ExpectNear(glm::vec3(view * glm::vec4(10, 2, 0, 1)), {0, 0, 0});
    // A point ten units ahead gets z = +10: view space looks along +z here, not along -z as is
    // common with OpenGL.
    ExpectNear(glm::vec3(view * glm::vec4(20, 2, 0, 1)), {0, 0, 10});
    ExpectNear(glm::vec3(view * glm::vec4(10, 3, 0, 1)), {0, 1, 0});

    const glm::mat4 clip = camera->ProjectionMatrix(9.f / 16.f) * view;
    auto ndc = [&](glm::vec3 p) {
        // Dividing by w turns clip coordinates into normalised device coordinates, whose depth
        // runs from -1 at the near plane to 1 at the far plane.
        const glm::vec4 c = clip * glm::vec4(p, 1);
        return glm::vec3(c) / c.w;
    };
    ExpectNear(ndc({11, 2, 0}), {0, 0, -1});  // on the near plane
    ExpectNear(ndc({110, 2, 0}), {0, 0, 1});  // on the far plane
    EXPECT_GT(ndc({20, 2, -3}).x, 0.f) << "-z is to the right when facing +x";

    camera->fieldOfView = -5.f;  // nonsense from content still gives a usable matrix
    camera->farClipPlane = 0.f;
    // The aspect ratio of zero is part of the bad input too; used as it stands in a division, it
    // would put infinities or NaN into the matrix.
    const glm::mat4 p = camera->ProjectionMatrix(0.f);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            EXPECT_TRUE(std::isfinite(p[i][j]));
    }
}

}  // namespace
