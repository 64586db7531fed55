/*
 * Checks the spline itself, with no world or transform hierarchy: evaluation by arc length, total
 * length, even spacing, knot edits, up vectors and nearest-point search. Small builder functions
 * supply shapes whose length and positions can be worked out by hand, and parameterised suites run
 * them through tables of expected values. Winding has no such figures, so it is checked against
 * properties the curve must keep, such as equal spacing, smooth knots and agreement between the
 * two searches.
 */
#include "engine/spline/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/transform.h"
#include "spline_test_support.h"

namespace {

using engine::Spline;
using engine::SplineKnot;

using test::ExpectVec;
using test::Knot;
using test::kPi;
using test::Line;
// Zero-length tangent handles: straight segments whose curve parameter slows to a stop at every
// knot, so only an arc-length parameterisation spaces them evenly.
SplineKnot Corner(glm::vec3 p) {
    // Only the outgoing handle is given; the incoming one mirrors it and so has zero length too.
    return SplineKnot{p, std::nullopt, glm::vec3(0.f)};
}

// Two sides of 10 units, so the corner sits at t = 0.5.
Spline Elbow() {
    return Spline({Corner({0, 0, 0}), Corner({10, 0, 0}), Corner({10, 0, 10})});
}
// The perimeter is 40 and each side takes a quarter of t: along +x, +z, -x, then back along -z
// over the closing segment.
Spline Square() {
    return Spline({Corner({0, 0, 0}), Corner({10, 0, 0}), Corner({10, 0, 10}), Corner({0, 0, 10})},
                  true);
}
// A circle of radius r in the xz plane from four Bézier quarters (length within 0.03% of 2πr).
Spline Circle(float r) {
    // For r = 5 the handles are about 2.76 long, each square to the radius at its knot.
    const float k = 0.5522847498f * r;
    return Spline({SplineKnot{{r, 0, 0}, std::nullopt, glm::vec3(0, 0, k)},
                   SplineKnot{{0, 0, r}, std::nullopt, glm::vec3(-k, 0, 0)},
                   SplineKnot{{-r, 0, 0}, std::nullopt, glm::vec3(0, 0, -k)},
                   SplineKnot{{0, 0, -r}, std::nullopt, glm::vec3(k, 0, 0)}},
                  true);
}
// A sharp corner that leaves into a curve: the curve's parameter starts from rest there.
Spline CornerIntoCurve() {
    return Spline({Corner({0, 0, 0}), Knot({10, 0, 5}), Knot({20, 0, 0})});
}
// Auto-smoothed, with knots unevenly spaced and leaving the plane.
Spline Winding() {
    // The gaps between neighbouring knots run from about 2.2 to 27 units, so a parameter shared
    // out equally per segment would be far from even in distance.
    return Spline({Knot({0, 0, 0}), Knot({2, 0, 1}), Knot({20, 3, 4}), Knot({22, 0, 30}),
                   Knot({-5, 1, 31}), Knot({-6, 0, 33})});
}

// Holds no expected up vector; the test checks that only for being of unit length and square to
// the tangent.
struct EvalCase {
    const char* name;
    Spline spline;
    float t;
    glm::vec3 position;
    glm::vec3 tangent;
};
// Gives GoogleTest a readable name for the row in failure messages, as do the overloads for the
// other tables.
void PrintTo(const EvalCase& c, std::ostream* os) {
    *os << c.name;
}

class SplineEvaluateTest : public ::testing::TestWithParam<EvalCase> {};

TEST_P(SplineEvaluateTest, PositionAndTangent) {
    const EvalCase& c = GetParam();
    glm::vec3 position, tangent, up;
    ASSERT_TRUE(c.spline.Evaluate(c.t, position, tangent, up));
    ExpectVec(position, c.position);
    ExpectVec(tangent, c.tangent);
    ExpectVec(c.spline.EvaluatePosition(c.t), c.position);
    // Holds for every row, including those that read a corner, where the zero-length handles make
    // the derivative vanish and the tangent cannot come from it directly.
    EXPECT_NEAR(glm::dot(tangent, up), 0.f, 1e-5f);
    EXPECT_NEAR(glm::length(up), 1.f, 1e-5f);
}

// ClosedWrapsAbove reads 1.25 as 0.25, which is 10 of 40 units: the corner (10, 0, 0), with the
// tangent of the side that leaves it. ClosedWrapsBelow reads -0.125 as 0.875, or 35 units, 5 down
// the last side. ClosedEndIsStart expects the direction of the first side and not of the last.
// CircleEighth is 5 times the cosine of 45 degrees on both axes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplineEvaluateTest,
    ::testing::Values(
        EvalCase{"LineStart", Line(), 0.f, {0, 0, 0}, {1, 0, 0}},
        EvalCase{"LineQuarter", Line(), 0.25f, {2.5f, 0, 0}, {1, 0, 0}},
        EvalCase{"LineEnd", Line(), 1.f, {10, 0, 0}, {1, 0, 0}},
        EvalCase{"OpenClampsBelow", Line(), -0.5f, {0, 0, 0}, {1, 0, 0}},
        EvalCase{"OpenClampsAbove", Line(), 1.7f, {10, 0, 0}, {1, 0, 0}},
        // The elbow's segments start and stop at rest: the curve parameter at a quarter of the
        // first one would be at 1.56, not 2.5.
        EvalCase{"ByArcLength", Elbow(), 0.125f, {2.5f, 0, 0}, {1, 0, 0}},
        EvalCase{"SecondSegment", Elbow(), 0.75f, {10, 0, 5}, {0, 0, 1}},
        EvalCase{"ElbowEnd", Elbow(), 1.f, {10, 0, 10}, {0, 0, 1}},
        EvalCase{"ClosedWrapsAbove", Square(), 1.25f, {10, 0, 0}, {0, 0, 1}},
        EvalCase{"ClosedWrapsBelow", Square(), -0.125f, {0, 0, 5}, {0, 0, -1}},
        EvalCase{"ClosedEndIsStart", Square(), 1.f, {0, 0, 0}, {1, 0, 0}},
        EvalCase{"CircleQuarter", Circle(5.f), 0.25f, {0, 0, 5}, {-1, 0, 0}},
        EvalCase{
            "CircleEighth", Circle(5.f), 0.125f, {3.5355f, 0, 3.5355f}, {-0.7071f, 0, 0.7071f}}));

// The tolerance is set per row because the circle is itself an approximation while the straight
// shapes are not.
struct LengthCase {
    const char* name;
    Spline spline;
    float length;
    float tolerance;
};
void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

class SplineLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(SplineLengthTest, Length) {
    const LengthCase& c = GetParam();
    EXPECT_NEAR(c.spline.length(), c.length, c.tolerance);
    // Measuring through the identity matrix must give the same figure as the spline's own length.
    EXPECT_NEAR(c.spline.Length(glm::mat3(1.f)), c.length, c.tolerance);
}

// The circle is allowed 0.05%, a little more than the 0.03% by which its Bézier quarters miss a
// true circle. The empty and one-knot rows have zero tolerance, so their length must be exactly 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplineLengthTest,
    ::testing::Values(LengthCase{"Line", Line(), 10.f, 1e-4f},
                      LengthCase{"Elbow", Elbow(), 20.f, 1e-3f},
                      LengthCase{"Square", Square(), 40.f, 1e-3f},
                      LengthCase{"Circle", Circle(5.f), 2 * kPi * 5.f, 2 * kPi * 5.f * 5e-4f},
                      LengthCase{"Empty", Spline(), 0.f, 0.f},
                      LengthCase{"OneKnot", Spline({Knot({3, 4, 5})}), 0.f, 0.f}));

// The arc length between two positions, measured along a fine polyline between them.
float ArcBetween(const Spline& s, float t0, float t1) {
    // Chords cut across bends, so the sum can only fall short of the true arc; splitting each
    // interval into 32 keeps that shortfall small beside the limits it is tested against.
    constexpr int kSteps = 32;
    float total = 0.f;
    glm::vec3 previous = s.EvaluatePosition(t0);
    for (int i = 1; i <= kSteps; ++i) {
        const glm::vec3 p = s.EvaluatePosition(t0 + (t1 - t0) * static_cast<float>(i) / kSteps);
        total += glm::length(p - previous);
        previous = p;
    }
    return total;
}

// Needs no expected figures, since the spacing is judged against the spline's own length.
struct SpacingCase {
    const char* name;
    Spline spline;
};
void PrintTo(const SpacingCase& c, std::ostream* os) {
    *os << c.name;
}

class SplineSpacingTest : public ::testing::TestWithParam<SpacingCase> {};

// Cuts t into 200 equal steps and measures the curve covered by each. For the elbow every step
// should cover 20 / 200 = 0.1 units, also next to the corner where the raw curve parameter nearly
// stands still.
TEST_P(SplineSpacingTest, EqualStepsOfTCoverEqualDistances) {
    const Spline& s = GetParam().spline;
    constexpr int kSteps = 200;
    const float expected = s.length() / kSteps;
    float worst = 0.f, sum = 0.f;
    for (int i = 0; i < kSteps; ++i) {
        const float d =
            ArcBetween(s, static_cast<float>(i) / kSteps, static_cast<float>(i + 1) / kSteps);
        // Relative error, so that one limit suits curves of very different length.
        worst = std::max(worst, std::abs(d - expected) / expected);
        sum += d;
    }
    EXPECT_LT(worst, 0.005f);
    // Tighter than the limit per step: steps that were all 0.4% too long would pass the check
    // above and fail here.
    EXPECT_NEAR(sum, s.length(), s.length() * 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplineSpacingTest,
                         ::testing::Values(SpacingCase{"Elbow", Elbow()},
                                           SpacingCase{"Square", Square()},
                                           SpacingCase{"Circle", Circle(50.f)},
                                           SpacingCase{"CornerIntoCurve", CornerIntoCurve()},
                                           SpacingCase{"Winding", Winding()}));

TEST(SplineTest, EmptySplineFailsWithZeroedOutputs) {
    const Spline s;
    // The outputs start at one so that the zeros below prove that the failing call wrote them.
    glm::vec3 position{1.f}, tangent{1.f}, up{1.f};
    EXPECT_FALSE(s.Evaluate(0.5f, position, tangent, up));
    EXPECT_EQ(position, glm::vec3(0.f));
    EXPECT_EQ(tangent, glm::vec3(0.f));
    EXPECT_EQ(up, glm::vec3(0.f));
    EXPECT_EQ(s.EvaluatePosition(0.5f), glm::vec3(0.f));
    Spline::Nearest nearest;
    EXPECT_FALSE(s.FindNearest({1, 2, 3}, nearest));
    EXPECT_FALSE(s.FindNearest({1, 2, 3}, 0.5f, nearest));
}

TEST(SplineTest, OneKnotIsAPointFacingAlongItsRotation) {
    // The initialiser runs position, incoming handle, outgoing handle, rotation. A turn of 90
    // degrees about y takes +z to +x, so the expected tangent shows that an unrotated knot faces
    // along +z.
    const Spline s({SplineKnot{{3, 4, 5}, {}, {}, engine::Transform::Euler({0, 90, 0})}});
    glm::vec3 position, tangent, up;
    ASSERT_TRUE(s.Evaluate(0.7f, position, tangent, up));
    ExpectVec(position, {3, 4, 5});
    ExpectVec(tangent, {1, 0, 0});
    ExpectVec(up, {0, 1, 0});
}

// Clamping and wrapping do not help with these values: comparisons with NaN are false, and
// infinity less its floor is NaN. The test covers an open and a closed spline.
TEST(SplineTest, NonFiniteParameterReadsAsStart) {
    ExpectVec(Line().EvaluatePosition(std::nanf("")), {0, 0, 0});
    ExpectVec(Square().EvaluatePosition(INFINITY), {0, 0, 0});
}

TEST(SplineTest, AutoTangentsPassThroughKnotsWithoutKinks) {
    const Spline s = Winding();
    // Only inner knots are visited, since the ends of an open curve have no second side to
    // compare.
    for (int i = 1; i + 1 < s.count(); ++i) {
        Spline::Nearest at;
        // The t of a knot depends on the arc length before it, so it is looked up by position.
        ASSERT_TRUE(s.FindNearest(s.knots()[static_cast<size_t>(i)].position, at));
        EXPECT_LT(at.distance, 1e-3f) << "knot " << i;
        glm::vec3 p, before, after, up;
        // Reads the tangent just before and just after the knot, roughly a thousandth of a unit
        // away on this curve.
        s.Evaluate(at.t - 1e-5f, p, before, up);
        s.Evaluate(at.t + 1e-5f, p, after, up);
        // A dot product of 0.9999 allows a turn of about 0.8 degrees between the two.
        EXPECT_GT(glm::dot(before, after), 0.9999f) << "knot " << i;
    }
}

TEST(SplineTest, OneTangentAloneIsMirrored) {
    const Spline given({Knot({0, 0, 0}), SplineKnot{{5, 0, 0}, std::nullopt, glm::vec3(0, 0, 4)},
                        Knot({10, 0, 0})});
    // Spells out the incoming handle that the first spline leaves open: (0, 0, -4), the negative
    // of the outgoing one.
    const Spline both({Knot({0, 0, 0}),
                       SplineKnot{{5, 0, 0}, glm::vec3(0, 0, -4), glm::vec3(0, 0, 4)},
                       Knot({10, 0, 0})});
    // The samples fall on both sides of the middle knot, because the incoming handle shapes the
    // first segment and the outgoing one the second.
    for (float t : {0.1f, 0.3f, 0.5f, 0.8f})
        ExpectVec(given.EvaluatePosition(t), both.EvaluatePosition(t), 1e-5f);
}

// Each edit is followed by a read that would still show the old figures if the arc-length tables
// were left as they were. The steps build on one another, so their order matters.
TEST(SplineTest, EditsRebuildTheTables) {
    Spline s = Line();
    EXPECT_NEAR(s.length(), 10.f, 1e-4f);
    s.SetKnot(1, Knot({20, 0, 0}));
    EXPECT_NEAR(s.length(), 20.f, 1e-4f);
    ExpectVec(s.EvaluatePosition(0.5f), {10, 0, 0});
    s.AddKnot(Corner({20, 0, 20}));
    // Knots 0 and 1 become corners as well, because automatic tangents would bow the segments and
    // make them longer than the straight 20 + 20.
    s.SetKnot(1, Corner({20, 0, 0}));
    s.SetKnot(0, Corner({0, 0, 0}));
    EXPECT_NEAR(s.length(), 40.f, 1e-3f);
    s.setClosed(true);
    // The closing segment runs from (20, 0, 20) back to the origin, the square root of 800 or
    // about 28.28 units.
    EXPECT_NEAR(s.length(), 40.f + std::sqrt(800.f), 1e-3f);
    s.RemoveKnot(2);
    EXPECT_NEAR(s.length(), 40.f, 1e-3f);  // closed over two knots: there and back
    // Inserting at 0 puts the new knot before the others, so the start of the curve moves to it.
    s.InsertKnot(0, Corner({0, 0, -10}));
    ExpectVec(s.EvaluatePosition(0.f), {0, 0, -10});
    s.Clear();
    EXPECT_EQ(s.length(), 0.f);
    // The spline is empty after Clear, so index 0 names no knot to set or remove, and 1 is beyond
    // the end even for an insertion.
    EXPECT_THROW(s.SetKnot(0, Knot({})), std::out_of_range);
    EXPECT_THROW(s.InsertKnot(1, Knot({})), std::out_of_range);
    EXPECT_THROW(s.RemoveKnot(0), std::out_of_range);
}

TEST(SplineTest, UpFollowsKnotRotationsSquareToTheTangent) {
    // Along +z, rolled a quarter turn by the end.
    const Spline rolled(
        {Knot({0, 0, 0}), SplineKnot{{0, 0, 10}, {}, {}, engine::Transform::Euler({0, 0, 90})}});
    glm::vec3 p, tangent, up;
    rolled.Evaluate(0.f, p, tangent, up);
    ExpectVec(up, {0, 1, 0});
    rolled.Evaluate(0.5f, p, tangent, up);
    // Halfway along the roll is 45 degrees, so up lies midway between +y and -x.
    ExpectVec(up, glm::normalize(glm::vec3(-1, 1, 0)));
    rolled.Evaluate(1.f, p, tangent, up);
    ExpectVec(up, {-1, 0, 0});

    // Up a ramp with unrotated knots: tilted back, square to the slope.
    const Spline ramp({Knot({0, 0, 0}), Knot({0, 10, 10})});
    ramp.Evaluate(0.5f, p, tangent, up);
    ExpectVec(tangent, glm::normalize(glm::vec3(0, 1, 1)));
    // The knots' up (0, 1, 0) less its part along the slope, (0, 0.5, 0.5), leaves (0, 0.5, -0.5),
    // which is then brought to unit length.
    ExpectVec(up, glm::normalize(glm::vec3(0, 1, -1)));

    // Straight up, where the knots' up runs along the curve: still a unit vector square to it.
    const Spline shaft({Knot({0, 0, 0}), Knot({0, 10, 0})});
    // Taking the tangent's part out of a parallel up leaves nothing to normalise, so another
    // direction has to be chosen. The test does not fix which one.
    shaft.Evaluate(0.5f, p, tangent, up);
    EXPECT_NEAR(glm::length(up), 1.f, 1e-5f);
    EXPECT_NEAR(glm::dot(up, tangent), 0.f, 1e-5f);
}

struct NearestCase {
    const char* name;
    Spline spline;
    glm::vec3 point;
    float t;
    glm::vec3 position;
};
void PrintTo(const NearestCase& c, std::ostream* os) {
    *os << c.name;
}

class SplineNearestTest : public ::testing::TestWithParam<NearestCase> {};

TEST_P(SplineNearestTest, FindsTheNearestPoint) {
    const NearestCase& c = GetParam();
    Spline::Nearest n;
    ASSERT_TRUE(c.spline.FindNearest(c.point, n));
    EXPECT_NEAR(n.t, c.t, 1e-3f);
    ExpectVec(n.position, c.position);
    // The expected distance is derived from the row's two points, so the table does not state it.
    EXPECT_NEAR(n.distance, glm::length(c.position - c.point), 1e-3f);
}

// ClosingSegment is found 35 units round a perimeter of 40, hence 0.875, which shows that the
// search covers the segment from the last knot to the first. PastTheEnd and BeforeTheStart stop at
// the end knots of an open line. InsideCircle is off centre on purpose, as the centre would be
// equally far from the whole circle.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplineNearestTest,
    ::testing::Values(NearestCase{"Beside", Line(), {3, 5, 0}, 0.3f, {3, 0, 0}},
                      NearestCase{"PastTheEnd", Line(), {15, 1, 0}, 1.f, {10, 0, 0}},
                      NearestCase{"BeforeTheStart", Line(), {-2, 0, 3}, 0.f, {0, 0, 0}},
                      NearestCase{"OutsideACorner", Elbow(), {12, 0, -2}, 0.5f, {10, 0, 0}},
                      NearestCase{"ClosingSegment", Square(), {-3, 0, 5}, 0.875f, {0, 0, 5}},
                      NearestCase{"OutsideCircle", Circle(5.f), {0, 0, 9}, 0.25f, {0, 0, 5}},
                      NearestCase{"InsideCircle", Circle(5.f), {-1, 0, 0}, 0.5f, {-5, 0, 0}}));

// A point that drives along the curve, half a unit to its side, queried from the last answer.
TEST(SplineTest, HintedNearestFollowsAPointMovingForward) {
    const Spline s = Winding();
    float hint = 0.f;
    for (int i = 0; i <= 400; ++i) {
        const float t = static_cast<float>(i) / 400.f;
        glm::vec3 p, tangent, up;
        s.Evaluate(t, p, tangent, up);
        // The cross product points sideways from the curve. Stepping half a unit that way keeps p
        // the nearest point only while the curve bends no tighter than that and no other stretch
        // comes closer.
        const glm::vec3 point = p + 0.5f * glm::normalize(glm::cross(tangent, up));
        Spline::Nearest hinted, scanned;
        ASSERT_TRUE(s.FindNearest(point, hint, hinted));
        ASSERT_TRUE(s.FindNearest(point, scanned));
        EXPECT_NEAR(hinted.t, t, 2e-3f) << "step " << i;
        EXPECT_NEAR(hinted.distance, 0.5f, 1e-3f) << "step " << i;
        // The two searches must agree with each other more closely than either has to match t.
        EXPECT_NEAR(hinted.t, scanned.t, 1e-4f) << "step " << i;
        // Each answer seeds the next query, which lies only 1/400 of the length further on.
        hint = hinted.t;
    }
}

}  // namespace
