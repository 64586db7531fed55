#include "engine/spline/spline_container.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/game_object.h"
#include "engine/world.h"
#include "spline_test_support.h"

namespace {

using engine::GameObject;
using engine::Spline;
using engine::SplineContainer;
using engine::SplineKnot;

using test::ExpectVec;
using test::Knot;
using test::kPi;
using test::Line;

struct PlacementCase {
    const char* name;
    glm::vec3 parentPosition;  // the container sits under a parent placed here
    glm::vec3 position;
    glm::vec3 euler;
    glm::vec3 scale;
    float t;
    glm::vec3 worldPosition;
    glm::vec3 worldTangent;
    glm::vec3 worldUp;
    float length;
};
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class SplineContainerPlacementTest : public ::testing::TestWithParam<PlacementCase> {
  protected:
    engine::World world;
};

// A turn of 90 degrees about y takes +x to -z; one about z takes +x to +y and +y to -x.
TEST_P(SplineContainerPlacementTest, WorldSpaceFollowsTheTransform) {
    const PlacementCase& c = GetParam();
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().setLocalPosition(c.parentPosition);
    GameObject* road = GameObject::Create("Road", &parent->transform());
    road->transform().setLocalPosition(c.position);
    road->transform().setLocalEulerAngles(c.euler);
    road->transform().setLocalScale(c.scale);
    auto* container = road->AddComponent<SplineContainer>();
    container->setSpline(Line());

    glm::vec3 position, tangent, up;
    ASSERT_TRUE(container->Evaluate(c.t, position, tangent, up));
    ExpectVec(position, c.worldPosition);
    ExpectVec(tangent, c.worldTangent);
    ExpectVec(up, c.worldUp);
    ExpectVec(container->EvaluatePosition(c.t), c.worldPosition);
    EXPECT_NEAR(container->CalculateLength(), c.length, 1e-3f);

    // Local space ignores the transform.
    ASSERT_TRUE(container->EvaluateLocal(c.t, position, tangent, up));
    ExpectVec(position, {10 * c.t, 0, 0});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplineContainerPlacementTest,
    ::testing::Values(
        PlacementCase{"Identity", {}, {}, {}, {1, 1, 1}, 0.5f, {5, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10},
        PlacementCase{
            "Moved", {}, {3, 1, -2}, {}, {1, 1, 1}, 0.5f, {8, 1, -2}, {1, 0, 0}, {0, 1, 0}, 10},
        PlacementCase{"MovedParent",
                      {0, 0, 7},
                      {3, 0, 0},
                      {},
                      {1, 1, 1},
                      1.f,
                      {13, 0, 7},
                      {1, 0, 0},
                      {0, 1, 0},
                      10},
        PlacementCase{"TurnedAboutY",
                      {},
                      {1, 0, 0},
                      {0, 90, 0},
                      {1, 1, 1},
                      0.5f,
                      {1, 0, -5},
                      {0, 0, -1},
                      {0, 1, 0},
                      10},
        PlacementCase{"TurnedAboutZ",
                      {},
                      {},
                      {0, 0, 90},
                      {1, 1, 1},
                      0.25f,
                      {0, 2.5f, 0},
                      {0, 1, 0},
                      {-1, 0, 0},
                      10},
        PlacementCase{"EvenScale",
                      {},
                      {},
                      {0, 90, 0},
                      {2, 2, 2},
                      0.5f,
                      {0, 0, -10},
                      {0, 0, -1},
                      {0, 1, 0},
                      20},
        PlacementCase{
            "StretchedAlong", {}, {}, {}, {3, 1, 1}, 0.5f, {15, 0, 0}, {1, 0, 0}, {0, 1, 0}, 30},
        PlacementCase{
            "StretchedAcross", {}, {}, {}, {1, 4, 1}, 0.5f, {5, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10}));

TEST(SplineContainerTest, LengthUnderUnevenScaleIsIntegrated) {
    engine::World world;
    GameObject* road = GameObject::Create("Road");
    const float k = 0.5522847498f * 5.f;
    auto* container = road->AddComponent<SplineContainer>();
    container->setSpline(Spline({SplineKnot{{5, 0, 0}, std::nullopt, glm::vec3(0, 0, k)},
                                 SplineKnot{{0, 0, 5}, std::nullopt, glm::vec3(-k, 0, 0)},
                                 SplineKnot{{-5, 0, 0}, std::nullopt, glm::vec3(0, 0, -k)},
                                 SplineKnot{{0, 0, -5}, std::nullopt, glm::vec3(k, 0, 0)}},
                                true));
    // A circle of radius 5 stretched to an ellipse of half-axes 5 and 10 (Ramanujan's perimeter).
    road->transform().setLocalScale({1, 1, 2});
    const float a = 5.f, b = 10.f, h = (a - b) * (a - b) / ((a + b) * (a + b));
    const float perimeter = kPi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
    EXPECT_NEAR(container->CalculateLength(), perimeter, perimeter * 1e-3f);
}

TEST(SplineContainerTest, EmptySplineFails) {
    engine::World world;
    auto* container = GameObject::Create("Road")->AddComponent<SplineContainer>();
    glm::vec3 position, tangent, up;
    EXPECT_FALSE(container->Evaluate(0.5f, position, tangent, up));
    EXPECT_EQ(container->CalculateLength(), 0.f);
    Spline::Nearest nearest;
    EXPECT_FALSE(container->FindNearest({0, 0, 0}, nearest));
}

TEST(SplineContainerTest, NearestPointInWorldSpace) {
    engine::World world;
    GameObject* road = GameObject::Create("Road");
    road->transform().setPosition({0, 0, 20});
    road->transform().setLocalEulerAngles({0, 90, 0});  // runs from (0, 0, 20) to (0, 0, 10)
    auto* container = road->AddComponent<SplineContainer>();
    container->setSpline(Line());

    Spline::Nearest scanned, hinted;
    ASSERT_TRUE(container->FindNearest({3, 0, 12}, scanned));
    EXPECT_NEAR(scanned.t, 0.8f, 1e-3f);
    ExpectVec(scanned.position, {0, 0, 12});
    EXPECT_NEAR(scanned.distance, 3.f, 1e-3f);
    ASSERT_TRUE(container->FindNearest({3, 0, 12}, 0.7f, hinted));
    EXPECT_NEAR(hinted.t, 0.8f, 1e-3f);
    ExpectVec(hinted.position, {0, 0, 12});
}

}  // namespace
