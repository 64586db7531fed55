/*
 * Checks that a scene rebuilt step after step ends up the same as one built once from the same
 * input. The fixture makes a street of objects from JSON and gathers pointers to their meshes.
 * Each step alters an object, the mesh list or the light, after which a long-lived StillScene and
 * a new one are built from identical arguments. Their cells, layer ends and shadow cells are then
 * compared, with vertices matched byte for byte.
 */
#include "app/render/still_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/render/mesh_renderer.h"
#include "engine/spline/spline_container.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace {

using app::Cell;
using app::StillScene;
using engine::MeshRenderer;

// A crossing of a road over a lane on the grass, a pavement, buildings and a post: ground that
// covers other ground, ribbons on one path, boxes that cast shadows and shapes that do not.
const char* kStreet = R"({"name": "Street", "children": [
  {"name": "Grass", "position": [0, 0, 0], "scale": [120, 1, 120],
   "components": [{"type": "MeshRenderer", "shape": "Plane", "color": [0.3, 0.6, 0.3, 1]}]},
  {"name": "Pavement", "position": [14, 0.05, 10],
   "components": [{"type": "MeshRenderer", "shape": "Plane", "size": [10, 1, 30],
                   "color": [0.6, 0.6, 0.6, 1]}]},
  {"name": "Road",
   "components": [{"type": "SplineContainer", "spline": {"knots": [[0, 0.02, -50], [0, 0.02, 0], [0, 0.02, 50]]}},
                  {"type": "MeshRenderer", "shape": "Ribbon", "spline": "Road", "width": 8,
                   "color": [0.2, 0.2, 0.2, 1], "edgeMarkingColor": [1, 1, 1, 1],
                   "centerMarkingColor": [1, 1, 0, 1], "centerDashLength": 2}]},
  {"name": "Lane",
   "components": [{"type": "SplineContainer", "spline": {"knots": [[-50, 0.01, 5], [0, 0.01, 8], [50, 0.01, 5]]}},
                  {"type": "MeshRenderer", "shape": "Ribbon", "spline": "Lane", "width": 5,
                   "color": [0.25, 0.25, 0.3, 1], "centerMarkingColor": [1, 1, 1, 1]}]},
  {"name": "Bus", "children": [
    {"name": "Stripe",
     "components": [{"type": "MeshRenderer", "shape": "Ribbon", "spline": "Road", "width": 3,
                     "elevation": 0.01, "color": [0.7, 0.1, 0.1, 1]}]}]},
  {"name": "Tower", "position": [20, 10, 20],
   "components": [{"type": "MeshRenderer", "shape": "Box", "size": [8, 20, 8], "color": [0.8, 0.7, 0.6, 1]}]},
  {"name": "Shop", "position": [-20, 3, -30],
   "components": [{"type": "MeshRenderer", "shape": "Box", "size": [12, 6, 10], "color": [0.5, 0.6, 0.8, 1]}]},
  {"name": "Post", "position": [5, 1.5, 3],
   "components": [{"type": "MeshRenderer", "shape": "Cylinder", "size": [0.3, 3, 0.3], "color": [0.2, 0.2, 0.2, 1]}]},
  {"name": "Figure", "position": [6, 1, 9],
   "components": [{"type": "MeshRenderer", "shape": "Box", "size": [0.6, 2.2, 0.4], "color": [0.9, 0.3, 0.2, 1]}]},
  {"name": "Marker", "position": [6, 0.03, 12],
   "components": [{"type": "MeshRenderer", "shape": "Plane", "size": [3, 1, 3], "color": [1, 0.8, 0, 1]}]}]})";

// The same cells in the same order, each with the same triangles in the same order (where in
// the array a cell lies does not show).
template <class Vertex>
void ExpectSameCells(const std::vector<Cell>& kept, const std::vector<Vertex>& keptVertices,
                     const std::vector<Cell>& fresh, const std::vector<Vertex>& freshVertices) {
    // The size and count checks are fatal because the code after them indexes both sides by the
    // same numbers. They leave only this helper, so the calling test goes on.
    ASSERT_EQ(kept.size(), fresh.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        ASSERT_EQ(kept[i].count, fresh[i].count) << "cell " << i;
        EXPECT_EQ(kept[i].low, fresh[i].low);
        EXPECT_EQ(kept[i].high, fresh[i].high);
        // Each side starts from its own first index, as the two arrays may be laid out
        // differently. Bytes are compared without tolerance, so even 0.0 against -0.0 is a
        // difference, and padding in Vertex would count too.
        EXPECT_EQ(std::memcmp(&keptVertices[kept[i].first], &freshVertices[fresh[i].first],
                              kept[i].count * sizeof(Vertex)),
                  0)
            << "cell " << i;
    }
}

class StillSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        auto prefab = engine::Prefab::Parse(kStreet, "street");
        // A fatal failure in SetUp keeps the test body from running, so the body can rely on
        // street_ being set.
        ASSERT_TRUE(prefab);
        street_ = prefab->Instantiate();
        ASSERT_NE(street_, nullptr);
        for (MeshRenderer* mesh : street_->GetComponentsInChildren<MeshRenderer>())
            meshes_.push_back(mesh);
    }
    // The path is relative to the street and uses slashes for deeper children, as in "Bus/Stripe".
    // It must name an object that has a MeshRenderer, since the results are dereferenced
    // unchecked. The reference is mutable, so a step can change a mesh that the list holds as
    // const.
    MeshRenderer& Mesh(const char* path) {
        return *street_->transform().Find(path)->gameObject().GetComponent<MeshRenderer>();
    }
    engine::Transform& Place(const char* path) { return *street_->transform().Find(path); }

    engine::World world_;
    engine::GameObject* street_ = nullptr;
    // The order is part of what Build is given, so steps also reorder the list. Erasing a pointer
    // takes the mesh out of the scene but leaves its object alive.
    std::vector<const MeshRenderer*> meshes_;
};

// A scene kept from build to build gives, after every kind of change, what a build from nothing
// gives: the same vertices, squares and shadows in the same order.
TEST_F(StillSceneTest, ABuildAfterAChangeIsTheBuildFromNothing) {
    // The steps capture this by reference, so a new value reaches both builds of that step and of
    // the later ones.
    glm::vec3 light = glm::normalize(glm::vec3(0.3f, -1.f, 0.5f));
    // Kept apart from the list so that the figure can be put back after it has been erased.
    const MeshRenderer* figure = &Mesh("Figure");
    struct Step {
        std::string what;
        std::function<void()> change;
    };
    // Changes add up, so the order matters: the figure must go before it comes back, and must be
    // listed again before it changes places with the post. The road goes last, while its spline
    // stays for the stripe that follows it.
    const std::vector<Step> steps = {
        {"nothing", [] {}},
        {"the figure walks",
         [&] {
             Place("Figure").setPosition(Place("Figure").position() + glm::vec3(0.f, 0.f, 0.5f));
         }},
        {"the figure goes", [&] { std::erase(meshes_, figure); }},
        {"the figure comes back last", [&] { meshes_.push_back(figure); }},
        {"the marker moves over the lane",
         [&] {
             // Spans x -0.5 to 2.5 and z 5.5 to 8.5, over the place where lane and road cross, and
             // lies higher than both.
             Place("Marker").setPosition({1.f, 0.03f, 7.f});
         }},
        {"the marker turns see-through", [&] { Mesh("Marker").color.a = 0.5f; }},
        {"the pavement grows", [&] { Mesh("Pavement").size.z = 40.f; }},
        {"the sun moves", [&] { light = glm::normalize(glm::vec3(-0.4f, -1.f, 0.2f)); }},
        {"the tower turns red",
         [&] {
             // Only the colour changes, so a scene that looked at shape and position alone would
             // keep stale vertices.
             Mesh("Tower").color = {0.9f, 0.1f, 0.1f, 1.f};
         }},
        {"the stripe widens", [&] { Mesh("Bus/Stripe").width = 6.f; }},
        {"the lane bends",
         [&] {
             // The bend is made in the container, and no field of the lane's MeshRenderer changes.
             // The scene has to notice it through the spline.
             auto& spline =
                 Place("Lane").gameObject().GetComponent<engine::SplineContainer>()->spline();
             // A copy of the middle knot; the spline changes only once SetKnot writes it back.
             engine::SplineKnot knot = spline.knots()[1];
             knot.position.z = 14.f;
             spline.SetKnot(1, knot);
         }},
        {"the figure and the post beside it change places",
         [&] {
             // The same meshes in another order. Both must be in the list, as a failed find would
             // give the end iterator to swap.
             std::iter_swap(std::ranges::find(meshes_, figure),
                            std::ranges::find(meshes_, &Mesh("Post")));
         }},
        {"the road goes", [&] { std::erase(meshes_, &Mesh("Road")); }},
    };
    // Lives through all the steps and so carries over whatever it keeps between builds. The first
    // step changes nothing and is its first build, which checks that two builds from nothing
    // agree.
    StillScene kept;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Runs before either build, so both scenes see the same state.
        step.change();
        kept.Build(meshes_, light);
        StillScene fresh;
        fresh.Build(meshes_, light);
        ExpectSameCells(kept.cells(), kept.vertices(), fresh.cells(), fresh.vertices());
        // Equal cells could still be shared out differently among the layers, so the ends are
        // compared as well.
        for (int layer = 0; layer < StillScene::kLayers; ++layer)
            EXPECT_EQ(kept.layerEnd(layer), fresh.layerEnd(layer));
        ExpectSameCells(kept.shadowCells(), kept.shadowVertices(), fresh.shadowCells(),
                        fresh.shadowVertices());
    }
}

}  // namespace
