#include "app/render/mesh_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace {

using app::MeshVertex;
using engine::MeshRenderer;
namespace mb = app::mesh_builder;

// A straight ribbon along +z from 0 to `length`, a cross-section every unit.
std::vector<engine::RibbonPoint> StraightRoad(float length) {
    std::vector<engine::RibbonPoint> points;
    for (int i = 0; i <= static_cast<int>(length); ++i) {
        engine::RibbonPoint p;
        p.position = {0.f, 0.f, static_cast<float>(i)};
        p.distance = static_cast<float>(i);
        points.push_back(p);
    }
    return points;
}

std::vector<MeshVertex> OfColor(const std::vector<MeshVertex>& all, const glm::vec4& color) {
    std::vector<MeshVertex> out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                 [&](const MeshVertex& v) { return v.color == color; });
    return out;
}

// Length along z that the triangles of a strip cover (each quad is two triangles).
float CoveredLength(const std::vector<MeshVertex>& strip) {
    float total = 0.f;
    for (size_t q = 0; q + 5 < strip.size(); q += 6) {
        float lo = 1e9f, hi = -1e9f;
        for (size_t i = q; i < q + 6; ++i) {
            lo = std::min(lo, strip[i].position.z);
            hi = std::max(hi, strip[i].position.z);
        }
        total += hi - lo;
    }
    return total;
}

TEST(MeshBuilderShapes, ScaledBoxKeepsOutwardUnitNormals) {
    std::vector<MeshVertex> out;
    const glm::mat4 model = glm::translate(glm::mat4(1.f), {5.f, 1.f, -2.f});
    mb::AppendShape(out, MeshRenderer::Shape::Box, model, {4.f, 0.5f, 2.f}, glm::vec4(1.f));
    ASSERT_EQ(out.size(), 36u);
    for (const MeshVertex& v : out) {
        EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-5f);
        EXPECT_GT(glm::dot(v.normal, v.position - glm::vec3(5.f, 1.f, -2.f)), 0.f);
        EXPECT_NEAR(std::abs(v.position.x - 5.f), 2.f, 1e-5f);
        EXPECT_NEAR(std::abs(v.position.y - 1.f), 0.25f, 1e-5f);
    }
}

TEST(MeshBuilderShapes, RoundShapesStayWithinTheirSize) {
    for (MeshRenderer::Shape shape : {MeshRenderer::Shape::Cylinder, MeshRenderer::Shape::Sphere}) {
        std::vector<MeshVertex> out;
        mb::AppendShape(out, shape, glm::mat4(1.f), {2.f, 3.f, 2.f}, glm::vec4(1.f));
        ASSERT_FALSE(out.empty());
        float top = -1e9f;
        for (const MeshVertex& v : out) {
            EXPECT_LE(glm::length(glm::vec2(v.position.x, v.position.z)), 1.f + 1e-4f);
            top = std::max(top, v.position.y);
        }
        EXPECT_NEAR(top, 1.5f, 1e-4f);
    }
}

// Light and fog are worked out per vertex, so long faces come in short cells that still cover
// exactly the face, whatever part of the size comes from the object's scale.
TEST(MeshBuilderShapes, LongFacesAreCutIntoShortCellsCoveringTheFace) {
    struct Case {
        MeshRenderer::Shape shape;
        glm::vec3 scale, size;
        float area;
    };
    for (const Case& c :
         {Case{MeshRenderer::Shape::Plane, {1.f, 1.f, 1.f}, {100.f, 1.f, 40.f}, 4000.f},
          Case{MeshRenderer::Shape::Plane, {10.f, 1.f, 4.f}, {10.f, 1.f, 10.f}, 4000.f},
          Case{MeshRenderer::Shape::Box,
               {1.f, 1.f, 1.f},
               {50.f, 3.f, 2.f},
               2.f * (150.f + 100.f + 6.f)}}) {
        std::vector<MeshVertex> out;
        mb::AppendShape(out, c.shape, glm::scale(glm::mat4(1.f), c.scale), c.size, glm::vec4(1.f));
        ASSERT_EQ(out.size() % 3, 0u);
        float area = 0.f;
        for (size_t i = 0; i < out.size(); i += 3) {
            const glm::vec3 a = out[i].position, b = out[i + 1].position, d = out[i + 2].position;
            for (const glm::vec3& edge : {b - a, d - b, a - d})
                EXPECT_LE(glm::length(edge), mb::kLongestEdge * std::sqrt(2.f) + 1e-3f);
            area += 0.5f * glm::length(glm::cross(b - a, d - a));
        }
        EXPECT_NEAR(area, c.area, c.area * 1e-4f);
    }
}

// The renderer culls back faces: every triangle must wind counter-clockwise seen from the side
// its normals point to, for each shape and under a mirroring scale too.
TEST(MeshBuilderShapes, TrianglesFaceAlongTheirNormalsMirroredOrNot) {
    auto expectFacing = [](const std::vector<MeshVertex>& out, const char* what) {
        ASSERT_FALSE(out.empty()) << what;
        for (size_t i = 0; i + 2 < out.size(); i += 3) {
            const glm::vec3 facing = glm::cross(out[i + 1].position - out[i].position,
                                                out[i + 2].position - out[i].position);
            if (glm::length(facing) < 1e-6f) continue;  // a sphere's pole
            EXPECT_GT(glm::dot(facing, out[i].normal), 0.f) << what << " triangle " << i / 3;
        }
    };
    const glm::mat4 mirrors[] = {glm::mat4(1.f), glm::scale(glm::mat4(1.f), {-1.f, 1.f, 1.f}),
                                 glm::scale(glm::mat4(1.f), {1.f, 2.f, -3.f})};
    for (const glm::mat4& model : mirrors) {
        for (MeshRenderer::Shape shape :
             {MeshRenderer::Shape::Box, MeshRenderer::Shape::Cylinder, MeshRenderer::Shape::Sphere,
              MeshRenderer::Shape::Plane}) {
            std::vector<MeshVertex> out;
            mb::AppendShape(out, shape, model, {2.f, 3.f, 40.f}, glm::vec4(1.f));
            expectFacing(out, "shape");
        }
    }
    MeshRenderer road;
    road.edgeMarkingColor = road.centerMarkingColor = glm::vec4(1.f);
    std::vector<MeshVertex> out;
    mb::AppendRibbon(out, StraightRoad(10.f), road);
    expectFacing(out, "ribbon");
}

TEST(MeshBuilderRibbon, RoadSpansItsWidthWithEdgeLinesInsideAndPaintAbove) {
    MeshRenderer road;
    road.width = 8.f;
    road.color = {0.2f, 0.2f, 0.2f, 1.f};
    road.edgeMarkingColor = {1.f, 1.f, 1.f, 1.f};
    std::vector<MeshVertex> out;
    mb::AppendRibbon(out, StraightRoad(10.f), road);

    const auto asphalt = OfColor(out, road.color);
    const auto edges = OfColor(out, road.edgeMarkingColor);
    ASSERT_FALSE(asphalt.empty());
    ASSERT_FALSE(edges.empty());
    float minX = 1e9f, maxX = -1e9f;
    for (const MeshVertex& v : asphalt) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        EXPECT_FLOAT_EQ(v.position.y, 0.f);
    }
    EXPECT_FLOAT_EQ(minX, -4.f);
    EXPECT_FLOAT_EQ(maxX, 4.f);
    bool left = false, right = false;
    for (const MeshVertex& v : edges) {
        EXPECT_LT(std::abs(v.position.x), 4.f);
        EXPECT_FLOAT_EQ(v.position.y, mb::kMarkingLift);
        (v.position.x < 0 ? left : right) = true;
    }
    EXPECT_TRUE(left && right);
    EXPECT_NEAR(CoveredLength(edges), 20.f, 1e-4f);  // two full-length lines
}

float Area(const std::vector<MeshVertex>& triangles) {
    float area = 0.f;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        area += 0.5f * glm::length(glm::cross(triangles[i + 1].position - triangles[i].position,
                                              triangles[i + 2].position - triangles[i].position));
    }
    return area;
}

// Far-off strips of thin triangles are what a software renderer pays most for: a straight road
// keeps a section every kLongestEdge only, a bend keeps enough to follow its curve.
TEST(MeshBuilderRibbon, StraightStretchesKeepFewSectionsAndBendsFollowTheCurve) {
    MeshRenderer road;
    road.width = 8.f;
    std::vector<MeshVertex> straight;
    mb::AppendRibbon(straight, StraightRoad(100.f), road);
    EXPECT_EQ(straight.size(), 6u * 7u);  // ceil(100 / 16) quads
    EXPECT_NEAR(Area(straight), 800.f, 1e-2f);

    // A gentle bend of radius 200 round the origin, 60 long, a section every unit.
    const float radius = 200.f, length = 60.f;
    std::vector<engine::RibbonPoint> bend;
    for (int i = 0; i <= static_cast<int>(length); ++i) {
        const float a = static_cast<float>(i) / radius;
        engine::RibbonPoint p;
        p.position = {radius * std::cos(a), 0.f, radius * std::sin(a)};
        p.right = {std::cos(a), 0.f, std::sin(a)};
        p.distance = static_cast<float>(i);
        bend.push_back(p);
    }
    std::vector<MeshVertex> kept;
    mb::AppendRibbon(kept, bend, road);
    EXPECT_LT(kept.size(), 6u * (bend.size() - 1));
    EXPECT_GT(kept.size(), 6u * 4u);  // more than a straight road of that length
    // The annulus sector between radius 196 and 204 that the sections span.
    const float sector = 0.5f * (bend.back().distance / radius) * (204.f * 204.f - 196.f * 196.f);
    EXPECT_NEAR(Area(kept), sector, sector * 1e-3f);
}

// Under an opaque ribbon on the same path (a road over its pavement), the middle band is hidden:
// only the sides are drawn, and paint wholly inside the band goes.
TEST(MeshBuilderRibbon, CoveredMiddleBandIsLeftOut) {
    MeshRenderer pavement;
    pavement.width = 16.f;
    pavement.color = {0.7f, 0.7f, 0.7f, 1.f};
    pavement.edgeMarkingColor = {0.5f, 0.5f, 0.5f, 1.f};
    pavement.centerMarkingColor = {1.f, 1.f, 0.f, 1.f};
    const struct {
        float covered, surface;  // area of the 10-unit strip
        bool edges;
    } cases[] = {{0.f, 160.f, true}, {4.f, 80.f, true}, {7.9f, 2.f, false}, {9.f, 0.f, false}};
    for (const auto& c : cases) {
        std::vector<MeshVertex> out;
        mb::AppendRibbon(out, StraightRoad(10.f), pavement, c.covered);
        const auto surface = OfColor(out, pavement.color);
        EXPECT_NEAR(Area(surface), c.surface, 1e-3f) << c.covered;
        for (const MeshVertex& v : surface)
            EXPECT_GE(std::abs(v.position.x), c.covered - 1e-4f) << c.covered;
        EXPECT_EQ(OfColor(out, pavement.edgeMarkingColor).empty(), !c.edges) << c.covered;
        EXPECT_EQ(OfColor(out, pavement.centerMarkingColor).empty(), c.covered > 0.f) << c.covered;
    }
}

TEST(MeshBuilderRibbon, TransparentMarkingsAreNotDrawn) {
    MeshRenderer lane;  // markings default to alpha 0
    std::vector<MeshVertex> out;
    mb::AppendRibbon(out, StraightRoad(5.f), lane);
    EXPECT_EQ(out.size(), OfColor(out, lane.color).size());
}

struct DashCase {
    const char* name;
    float dash;
    float painted;  // of a 10-unit road
};

class MeshBuilderCentreLine : public testing::TestWithParam<DashCase> {};

TEST_P(MeshBuilderCentreLine, PaintsEveryOtherDashFromTheStart) {
    MeshRenderer road;
    road.centerMarkingColor = {1.f, 0.85f, 0.2f, 1.f};
    road.centerDashLength = GetParam().dash;
    std::vector<MeshVertex> out;
    mb::AppendRibbon(out, StraightRoad(10.f), road);
    const auto line = OfColor(out, road.centerMarkingColor);
    EXPECT_NEAR(CoveredLength(line), GetParam().painted, 1e-4f);
    for (const MeshVertex& v : line) {
        // Painted stretches start at even multiples of the dash length.
        if (GetParam().dash > 0.f) {
            const float phase = std::fmod(v.position.z, 2.f * GetParam().dash);
            EXPECT_LE(phase, GetParam().dash + 1e-4f) << "z " << v.position.z;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dashes, MeshBuilderCentreLine,
                         testing::Values(DashCase{"Solid", 0.f, 10.f},
                                         DashCase{"TwoUnitDashes", 2.f, 6.f},
                                         DashCase{"DashesAcrossSections", 1.5f, 5.5f},
                                         DashCase{"DashLongerThanHalfTheRoad", 6.f, 6.f}),
                         [](const testing::TestParamInfo<DashCase>& caseInfo) {
                             return caseInfo.param.name;
                         });

}  // namespace
