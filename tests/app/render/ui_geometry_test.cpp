/*
 * Tests the outline that app::RadialOutline returns for a rectangle, a start angle and a signed
 * sweep in degrees. FanOf measures it as an area and a centroid, which each RadialCase row
 * compares with the swept share of the rectangle and the side it should lie on. A test of its own
 * covers the inputs that give no outline.
 */
#include <gtest/gtest.h>

#include "app/render/ui_renderer.h"

namespace {

// Area and centroid of the fan from the rectangle's centre through the outline.
struct Fan {
    float area = 0.f;
    glm::vec2 centroid{0.f};
};

// Areas are added without sign, so either winding measures alike, but an outline that doubled back
// would count twice instead of cancelling.
Fan FanOf(const engine::Rect& r, const std::vector<glm::vec2>& outline) {
    Fan f;
    const glm::vec2 c = r.center();
    // The last point is not joined to the first, so a full turn has to repeat its starting point
    // to reach the whole area.
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
        const glm::vec2 a = outline[i] - c, b = outline[i + 1] - c;
        const float area = std::abs(a.x * b.y - a.y * b.x) * 0.5f;
        f.area += area;
        f.centroid += (c + outline[i] + outline[i + 1]) / 3.f * area;
    }
    // Without any area the centroid stays at the origin rather than becoming NaN.
    if (f.area > 0.f) f.centroid /= f.area;
    return f;
}

struct RadialCase {
    const char* name;
    engine::Rect rect;
    float start;
    float sweep;
    float areaFraction;
    glm::vec2 side;  // sign of the centroid's offset from the centre on each axis (0: centred)
};

class RadialOutline : public testing::TestWithParam<RadialCase> {};

TEST_P(RadialOutline, FillsTheSweptShareOfTheRectangle) {
    const RadialCase& c = GetParam();
    const std::vector<glm::vec2> outline = app::RadialOutline(c.rect, c.start, c.sweep);
    const Fan fan = FanOf(c.rect, outline);
    EXPECT_NEAR(fan.area, c.areaFraction * c.rect.width() * c.rect.height(), 1e-2f);
    for (const glm::vec2& p : outline) {  // every point on the border
        const bool onX =
            std::abs(p.x - c.rect.min.x) < 1e-3f || std::abs(p.x - c.rect.max.x) < 1e-3f;
        const bool onY =
            std::abs(p.y - c.rect.min.y) < 1e-3f || std::abs(p.y - c.rect.max.y) < 1e-3f;
        EXPECT_TRUE(onX || onY) << p.x << "," << p.y;
    }
    const glm::vec2 offset = fan.centroid - c.rect.center();
    for (int axis = 0; axis < 2; ++axis) {
        // The quarter clockwise from the bottom of the 100 square has its centroid at (25, 25): an
        // offset of -25 times a side of -1 gives 25.
        if (c.side[axis] == 0.f)
            EXPECT_NEAR(offset[axis], 0.f, 1e-2f);
        else
            EXPECT_GT(offset[axis] * c.side[axis], 0.1f);
    }
}

const engine::Rect kSquare{{0.f, 0.f}, {100.f, 100.f}};
const engine::Rect kWide{{10.f, 20.f}, {210.f, 70.f}};

INSTANTIATE_TEST_SUITE_P(
    Sweeps, RadialOutline,
    testing::Values(
        // From the bottom clockwise (y up): the first quarter is the lower left one.
        RadialCase{"QuarterClockwiseFromBottom", kSquare, 270.f, -90.f, 0.25f, {-1.f, -1.f}},
        RadialCase{"QuarterCounterClockwiseFromBottom", kSquare, 270.f, 90.f, 0.25f, {1.f, -1.f}},
        RadialCase{"HalfClockwiseFromTop", kSquare, 90.f, -180.f, 0.5f, {1.f, 0.f}},
        RadialCase{"EighthToACorner", kSquare, 270.f, -45.f, 0.125f, {-1.f, -1.f}},
        RadialCase{"FullTurn", kSquare, 0.f, -360.f, 1.f, {0.f, 0.f}},
        RadialCase{"HalfOfAWideRectangle", kWide, 180.f, -180.f, 0.5f, {0.f, 1.f}},
        RadialCase{"ThreeQuartersFromTheLeft", kWide, 180.f, -270.f, 0.75f, {1.f, 1.f}}),
    [](const testing::TestParamInfo<RadialCase>& caseInfo) { return caseInfo.param.name; });

TEST(RadialOutlineEdges, NoSweepDrawsNothing) {
    EXPECT_TRUE(app::RadialOutline(kSquare, 90.f, 0.f).empty());
    // min.x equals max.x here, so there is no width to sweep.
    EXPECT_TRUE(app::RadialOutline(engine::Rect{{5.f, 5.f}, {5.f, 9.f}}, 90.f, -180.f).empty());
}

}  // namespace
