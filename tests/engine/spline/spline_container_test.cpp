/*
 * Places splines under game-object transforms and compares the world-space answers of
 * SplineContainer with figures worked out by hand. A table of placements covers evaluation and
 * length, and single tests cover uneven scale, an empty spline and nearest-point queries. The last
 * test holds the untransformed case to bit equality with the matrix product. Each test has an
 * engine::World alive before it creates its objects, although GameObject::Create is not handed
 * that world.
 */
#include "engine/spline/spline_container.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/bit_cast.h"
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

// One row of the placement table: the transform given to the container, the t to read, and the
// world-space answers expected. Angles are in degrees, and both direction vectors are expected at
// unit length whatever the scale.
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
// GoogleTest finds this by argument-dependent lookup and prints the row's name when a case fails;
// without it the raw bytes of the struct would be dumped.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class SplineContainerPlacementTest : public ::testing::TestWithParam<PlacementCase> {
  protected:
    // GoogleTest builds a new fixture for each row, so the objects of one case are created in a
    // world of their own.
    engine::World world;
};

// A turn of 90 degrees about y takes +x to -z; one about z takes +x to +y and +y to -x.
TEST_P(SplineContainerPlacementTest, WorldSpaceFollowsTheTransform) {
    const PlacementCase& c = GetParam();
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().setLocalPosition(c.parentPosition);
    // The parent is passed at creation and the setters below are the local ones, so the row's
    // position adds to that of the parent.
    GameObject* road = GameObject::Create("Road", &parent->transform());
    road->transform().setLocalPosition(c.position);
    road->transform().setLocalEulerAngles(c.euler);
    road->transform().setLocalScale(c.scale);
    auto* container = road->AddComponent<SplineContainer>();
    container->setSpline(Line());

    glm::vec3 position, tangent, up;
    // The outputs are compared right below, so a failed evaluation ends the case here.
    ASSERT_TRUE(container->Evaluate(c.t, position, tangent, up));
    ExpectVec(position, c.worldPosition);
    ExpectVec(tangent, c.worldTangent);
    ExpectVec(up, c.worldUp);
    // The position-only call is a separate entry point and has to agree with the full evaluation.
    ExpectVec(container->EvaluatePosition(c.t), c.worldPosition);
    EXPECT_NEAR(container->CalculateLength(), c.length, 1e-3f);

    // Local space ignores the transform.
    ASSERT_TRUE(container->EvaluateLocal(c.t, position, tangent, up));
    // The line is straight and t measures distance along it, so the local x is simply 10 * t, for
    // instance 2.5 at t = 0.25.
    ExpectVec(position, {10 * c.t, 0, 0});
}

// In TurnedAboutY the local point (5, 0, 0) turns to (0, 0, -5), and the offset makes it (1, 0,
// -5). In MovedParent the end at x = 10 gains 3 from the container and z = 7 from the parent.
// StretchedAlong triples the length to 30 while the tangent stays a unit vector, and
// StretchedAcross scales only y, so neither the length nor the unit up changes.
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

// Under uneven scale no single factor turns local length into world length, since each stretch of
// curve grows according to its direction.
TEST(SplineContainerTest, LengthUnderUnevenScaleIsIntegrated) {
    engine::World world;
    GameObject* road = GameObject::Create("Road");
    const float k = 0.5522847498f * 5.f;
    auto* container = road->AddComponent<SplineContainer>();
    // Each knot gives only its outgoing handle, the incoming one being its mirror image. The scale
    // is set after the spline, so the length has to come from the transform as it stands at the
    // call.
    container->setSpline(Spline({SplineKnot{{5, 0, 0}, std::nullopt, glm::vec3(0, 0, k)},
                                 SplineKnot{{0, 0, 5}, std::nullopt, glm::vec3(-k, 0, 0)},
                                 SplineKnot{{-5, 0, 0}, std::nullopt, glm::vec3(0, 0, -k)},
                                 SplineKnot{{0, 0, -5}, std::nullopt, glm::vec3(k, 0, 0)}},
                                true));
    // A circle of radius 5 stretched to an ellipse of half-axes 5 and 10 (Ramanujan's perimeter).
    road->transform().setLocalScale({1, 1, 2});
    // Here h is 25 / 225, or 1/9.
    const float a = 5.f, b = 10.f, h = (a - b) * (a - b) / ((a + b) * (a + b));
    // This comes to about 48.44, against 31.42 for the unscaled circle. Scaling that by the mean
    // factor 1.5 would give 47.12, nearly 3% short and well outside the tolerance.
    const float perimeter = kPi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
    EXPECT_NEAR(container->CalculateLength(), perimeter, perimeter * 1e-3f);
}

TEST(SplineContainerTest, EmptySplineFails) {
    engine::World world;
    // A container that has just been added has no knots, so nothing is set here.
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
    // The road has no parent, so its world position and its local position are the same.
    road->transform().setPosition({0, 0, 20});
    road->transform().setLocalEulerAngles({0, 90, 0});  // runs from (0, 0, 20) to (0, 0, 10)
    auto* container = road->AddComponent<SplineContainer>();
    container->setSpline(Line());

    Spline::Nearest scanned, hinted;
    // The nearest point on the road is (0, 0, 12), which is 8 of its 10 units from the start, so t
    // is 0.8 and the distance is the 3 units along x.
    ASSERT_TRUE(container->FindNearest({3, 0, 12}, scanned));
    EXPECT_NEAR(scanned.t, 0.8f, 1e-3f);
    ExpectVec(scanned.position, {0, 0, 12});
    EXPECT_NEAR(scanned.distance, 3.f, 1e-3f);
    // The hint 0.7 lies one unit of road before the answer, so the search still has to move from
    // it.
    ASSERT_TRUE(container->FindNearest({3, 0, 12}, 0.7f, hinted));
    EXPECT_NEAR(hinted.t, 0.8f, 1e-3f);
    ExpectVec(hinted.position, {0, 0, 12});
}

// An untransformed container skips its matrix, yet answers with the figures of the product with
// the identity to the bit, signs of zero included (a road that starts on x = -0 and heads for -x
// starts on x = -0 in its own space, on +0 through the matrix).
TEST(SplineContainerTest, AnUntransformedContainerAnswersAsThroughItsMatrix) {
    engine::World world;
    auto* container = GameObject::Create("Road")->AddComponent<SplineContainer>();
    container->setSpline(Spline({Knot({-0.f, 0, -0.f}), Knot({-10, 2, -3}, {0, 0, 30}),
                                 Knot({-20, -0.f, 5}), Knot({-25, 1, 15}, {10, 40, 0})}));
    // If this did not hold, the loop below would compare one matrix path with another and show
    // nothing about the shortcut.
    ASSERT_TRUE(container->transform().isIdentity());
    const glm::mat4 m(1.f);
    const glm::mat3 l(m);
    // Floating-point equality treats -0 and +0 as equal, so the components are compared as
    // integers.
    auto bits = [](const glm::vec3& v) {
        return std::array<uint32_t, 3>{engine::BitCast<uint32_t>(v.x),
                                       engine::BitCast<uint32_t>(v.y),
                                       engine::BitCast<uint32_t>(v.z)};
    };
    // Multiplies by the reciprocal instead of dividing, because the two can round differently and
    // the last bit counts here. A vector no longer than 1e-10 becomes zero, which avoids a
    // division by zero.
    auto unit = [](const glm::vec3& v) {
        const float l2 = glm::dot(v, v);
        return l2 > 1e-20f ? v * (1.f / std::sqrt(l2)) : glm::vec3(0.f);
    };
    for (int i = 0; i <= 1000; ++i) {
        const float t = static_cast<float>(i) / 1000.f;
        glm::vec3 p, tangent, up;
        ASSERT_TRUE(container->EvaluateLocal(t, p, tangent, up));
        // The products with the zero entries of the matrix add +0 to each component, which turns
        // -0 into +0 and leaves other values alone.
        const glm::vec3 position = glm::vec3(m * glm::vec4(p, 1.f));
        tangent = unit(l * tangent);
        up = l * up;
        // Takes out of up its part along the tangent, which has to be of unit length by now for
        // the dot product to be that part.
        up = unit(up - glm::dot(up, tangent) * tangent);
        glm::vec3 worldPosition, worldTangent, worldUp;
        ASSERT_TRUE(container->Evaluate(t, worldPosition, worldTangent, worldUp));
        EXPECT_EQ(bits(worldPosition), bits(position)) << "t = " << t;
        EXPECT_EQ(bits(worldTangent), bits(tangent)) << "t = " << t;
        EXPECT_EQ(bits(worldUp), bits(up)) << "t = " << t;
        EXPECT_EQ(bits(container->EvaluatePosition(t)), bits(position)) << "t = " << t;
    }
    glm::vec3 start, tangent, up;
    container->EvaluateLocal(0.f, start, tangent, up);
    // Confirms that the curve really starts on a negative zero, without which the bit comparison
    // at t = 0 would not exercise the sign.
    EXPECT_TRUE(std::signbit(start.x));
    EXPECT_FALSE(std::signbit(container->EvaluatePosition(0.f).x));
}

}  // namespace
