/*
 * Stacks flat ground layers, cuts the lower ones where higher ones hide them, and measures the
 * triangles that are left. Path and Turned lay out ribbon sections, Plane and Ribbon turn a shape
 * into a Layer of triangles and cover outlines, and Layouts piles those up from the lowest. The
 * first test gives one GroundCuts the covers of a whole pile before it cuts any layer, then
 * compares each layer before and after at sample points. Depth and Over work out the expected
 * answer by plain geometry, apart from the cutting code. The other tests check which covers and
 * triangles take part, and the outlines made for ribbons.
 */
#include "app/render/ground_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

namespace {

using app::GroundCuts;
using app::GroundOutline;
using app::MeshVertex;
using engine::MeshRenderer;
namespace mb = app::mesh_builder;

constexpr glm::vec4 kGrass{0.3f, 0.6f, 0.3f, 1.f};
constexpr glm::vec4 kPaint{1.f, 1.f, 1.f, 1.f};

// A ribbon's sections along an arc of `radius` (0: straight along +z) from the origin, one every
// unit, on the ground at `y`.
std::vector<engine::RibbonPoint> Path(float length, float radius, float y) {
    std::vector<engine::RibbonPoint> points;
    for (int i = 0; i <= static_cast<int>(length); ++i) {
        const auto d = static_cast<float>(i);
        engine::RibbonPoint p;
        if (radius > 0.f) {
            // Arc length over radius gives the angle in radians, so sections stay one unit apart
            // along the curve. With radius 25 and d = 25 the angle is 1, and the point lies near x
            // 11.5, z 21.0.
            const float a = d / radius;
            p.position = {radius - radius * std::cos(a), y, radius * std::sin(a)};
            // Square to the direction of travel (sin a, 0, cos a), as a ribbon spreads its width
            // along this vector.
            p.right = {std::cos(a), 0.f, -std::sin(a)};
        } else {
            p.position = {0.f, y, d};
        }
        p.distance = d;
        points.push_back(p);
    }
    return points;
}

std::vector<engine::RibbonPoint> Turned(std::vector<engine::RibbonPoint> points, float degrees,
                                        const glm::vec3& offset) {
    // The turn is applied first, about the origin, and the offset after it. Turned by 65 degrees
    // and moved by (-20, 0, 8), the end of a 50-unit straight path goes from (0, 50) to about
    // (25.3, 29.1) in x and z.
    const glm::mat4 turn = glm::rotate(glm::translate(glm::mat4(1.f), offset),
                                       glm::radians(degrees), glm::vec3(0.f, 1.f, 0.f));
    for (engine::RibbonPoint& p : points) {
        p.position = glm::vec3(turn * glm::vec4(p.position, 1.f));
        // The w of 0 keeps the offset out of a direction; only the turn applies to it.
        p.right = glm::vec3(turn * glm::vec4(p.right, 0.f));
    }
    return points;
}

// A ground layer as it is drawn, and the outlines by which it hides what lies under it (less
// `margin` all round).
struct Layer {
    std::vector<MeshVertex> triangles;
    std::vector<GroundOutline> cover;
    // Stays 0 for ribbons, whose outlines are already drawn in by their inset.
    float margin = 0.f;
    float y = 0.f;
};

// A plane `size` across at `centre`, turned by `degrees`, hiding what is under it.
Layer Plane(const glm::vec3& centre, const glm::vec2& size, float degrees) {
    Layer layer;
    layer.y = centre.y;
    layer.margin = 0.3f;
    const glm::mat4 model = glm::rotate(glm::translate(glm::mat4(1.f), centre),
                                        glm::radians(degrees), glm::vec3(0.f, 1.f, 0.f));
    mb::AppendShape(layer.triangles, MeshRenderer::Shape::Plane, model, {size.x, 1.f, size.y},
                    kGrass);
    GroundOutline outline;
    // The corners go round the edge in order, since Depth takes each pair of neighbours as a side.
    for (const glm::vec2 c : {glm::vec2(-0.5f, -0.5f), glm::vec2(0.5f, -0.5f),
                              glm::vec2(0.5f, 0.5f), glm::vec2(-0.5f, 0.5f)}) {
        const glm::vec4 p = model * glm::vec4(c.x * size.x, 0.f, c.y * size.y, 1.f);
        outline.emplace_back(p.x, p.z);
    }
    layer.cover.push_back(outline);
    return layer;
}

Layer Grass() {
    // Reaches from -32 to 32 in x and from -10 to 54 in z, so every sample point of the layouts
    // test falls on it.
    return Plane({0.f, -0.03f, 22.f}, {64.f, 64.f}, 0.f);
}

Layer Ribbon(const std::vector<engine::RibbonPoint>& points, float width, bool paint) {
    MeshRenderer ribbon;
    ribbon.width = width;
    ribbon.color = {0.2f, 0.2f, 0.22f, 1.f};
    if (paint) ribbon.edgeMarkingColor = kPaint;
    Layer layer;
    // One height stands for the whole ribbon, which holds because Path keeps y constant and Turned
    // only turns about the y axis. There must be at least one section.
    layer.y = points.front().position.y;
    mb::AppendRibbon(layer.triangles, points, ribbon);
    // The 0.3 inset is taken here, so the margin is left at 0; setting both would count it twice.
    layer.cover = mb::RibbonCover(points, width, 0.3f);
    return layer;
}

// How far `q` lies inside the convex `outline` (negative: outside).
float Depth(const GroundOutline& outline, const glm::vec2& q) {
    // Twice the signed area; only its sign is used, so outlines wound either way give a positive
    // depth inside.
    float area = 0.f;
    for (size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        area += a.x * b.y - a.y * b.x;
    }
    float depth = 1e30f;
    for (size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        const glm::vec2 d = glm::normalize(b - a);
        const float side = d.x * (q.y - a.y) - d.y * (q.x - a.x);
        depth = std::min(depth, area > 0.f ? side : -side);
    }
    return depth;
}

// The triangles among `triangles` at height `y` over the ground point `q`.
int Over(const std::vector<MeshVertex>& triangles, float y, const glm::vec2& q) {
    int count = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const MeshVertex* v = &triangles[i];
        // Tells the surface from the paint lifted above it. One vertex is enough to judge by, as
        // the triangles of these layers lie level.
        if (std::abs(v[0].position.y - y) > 1e-4f) continue;
        // A cheap test of the bounding box, which spares most triangles the exact one below.
        if (std::max({v[0].position.x, v[1].position.x, v[2].position.x}) < q.x ||
            std::min({v[0].position.x, v[1].position.x, v[2].position.x}) > q.x ||
            std::max({v[0].position.z, v[1].position.z, v[2].position.z}) < q.y ||
            std::min({v[0].position.z, v[1].position.z, v[2].position.z}) > q.y)
            continue;
        GroundOutline t;
        for (int k = 0; k < 3; ++k)
            t.emplace_back(v[k].position.x, v[k].position.z);
        // A point exactly on a side counts for neither neighbour, so a shared edge is not taken
        // for an overlap.
        if (Depth(t, q) > 0.f) ++count;
    }
    return count;
}

struct Layout {
    std::string name;
    std::vector<Layer> layers;  // lowest first
};

std::vector<Layout> Layouts() {
    std::vector<Layout> out;
    out.push_back({"grass under a straight road", {Grass()}});
    out.back().layers.push_back(Ribbon(Path(40.f, 0.f, 0.075f), 8.f, true));
    out.push_back({"grass under a bend", {Grass()}});
    out.back().layers.push_back(Ribbon(Path(40.f, 25.f, 0.f), 16.8f, false));
    out.push_back({"pavement, kerb and road over the grass", {Grass()}});
    // Rising heights keep the order lowest first, and only the 16.8 wide pavement passes the width
    // test and gets edge paint.
    for (const auto& [width, y] : {std::pair{16.8f, 0.f}, {8.8f, 0.05f}, {8.f, 0.075f}})
        out.back().layers.push_back(Ribbon(Path(40.f, 12.f, y), width, width > 16.f));
    out.push_back({"a lane crossing under a road on the slant", {Grass()}});
    // The slanted lane meets the road's centre line near z 17.3, at height 0.025 under the road's
    // 0.075.
    out.back().layers.push_back(
        Ribbon(Turned(Path(50.f, 0.f, 0.025f), 65.f, {-20.f, 0.f, 8.f}), 4.5f, true));
    out.back().layers.push_back(Ribbon(Path(40.f, 0.f, 0.075f), 8.f, true));
    out.push_back({"an apron turned across grass cells, its corners inside them", {Grass()}});
    out.back().layers.push_back(Plane({3.3f, 0.f, 7.1f}, {9.f, 13.f}, 20.f));
    return out;
}

// Cutting leaves every layer whole where nothing hides it, once over each point, gone where a
// higher layer hides it, and joined vertex to vertex (a vertex in the middle of another piece's
// edge lets pixels fall between them), facing up as it did.
TEST(GroundCuts, LeavesNoHoleNoOverlapAndNoCrackInATableOfLayouts) {
    for (Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        GroundCuts cuts;
        // The band stops just short of the layer's own height, so a layer does not cut itself. A
        // road at 0.075 hides from -0.075 to 0.074, which takes in the grass at -0.03 and a kerb
        // at 0.05.
        for (const Layer& layer : layout.layers)
            for (const GroundOutline& outline : layer.cover)
                cuts.AddCover(outline, layer.margin, layer.y - 0.15f, layer.y - 0.001f);
        for (size_t k = 0; k < layout.layers.size(); ++k) {
            const Layer& layer = layout.layers[k];
            // Cut works in place, so the copy leaves the uncut triangles to compare with.
            std::vector<MeshVertex> cut = layer.triangles;
            cuts.Cut(cut);
            ASSERT_EQ(cut.size() % 3, 0u);
            for (size_t i = 0; i < cut.size(); i += 3) {
                const glm::vec3 facing = glm::cross(cut[i + 1].position - cut[i].position,
                                                    cut[i + 2].position - cut[i].position);
                // Being strict, this also fails on a piece with no area, whose cross product is
                // zero.
                EXPECT_GT(facing.y, 0.f) << "triangle " << i / 3 << " faces down";
                EXPECT_TRUE(cut[i].color == kPaint ||
                            cut[i].color == layer.triangles.front().color);
            }
            // Samples off any edge's grid, over the whole layout.
            int hidden = 0;
            for (float x = -30.f; x < 30.f; x += 0.53f) {
                for (float z = -9.f; z < 52.f; z += 0.71f) {
                    const glm::vec2 q(x, z);
                    float under = -1e30f;  // how deep inside a higher layer's cover
                    for (size_t h = k + 1; h < layout.layers.size(); ++h)
                        for (const GroundOutline& c : layout.layers[h].cover)
                            under = std::max(under, Depth(c, q) - layout.layers[h].margin);
                    // Surface and paint are counted apart, because paint lies over the surface and
                    // would look like an overlap.
                    for (float y : {layer.y, layer.y + mb::kMarkingLift}) {
                        const int before = Over(layer.triangles, y, q);
                        const int after = Over(cut, y, q);
                        // Within 0.02 of a cover's border neither answer is demanded, as rounding
                        // may put the cut on either side. Points on the joint of two ribbon quads
                        // fall in this band too.
                        if (under > 0.02f) {
                            EXPECT_EQ(after, 0) << "kept under a cover at " << x << ", " << z;
                            hidden += before;
                        } else if (under < -0.02f) {
                            EXPECT_EQ(after, before) << "changed at " << x << ", " << z;
                        }
                        // Applies in the undecided band as well: pieces may not pile up there
                        // beyond what the uncut layer had.
                        EXPECT_LE(after, std::max(before, 1)) << "overlap at " << x << ", " << z;
                    }
                }
            }
            // Guards against a layout that proves nothing: each layer but the top one must have
            // had samples hidden.
            if (k + 1 < layout.layers.size()) {
                EXPECT_GT(hidden, 0) << "layer " << k;
            }
            // Equal positions are kept once, since each one is compared with every edge of the
            // layer below.
            std::vector<glm::vec3> vertices;
            for (const MeshVertex& v : cut)
                if (std::find(vertices.begin(), vertices.end(), v.position) == vertices.end())
                    vertices.push_back(v.position);
            for (const glm::vec3& p : vertices) {
                for (size_t e = 0; e < cut.size(); e += 3) {
                    for (int s = 0; s < 3; ++s) {
                        const glm::vec3 a = cut[e + s].position, b = cut[e + (s + 1) % 3].position;
                        if (std::abs(a.y - p.y) > 1e-4f || std::abs(b.y - p.y) > 1e-4f) continue;
                        // The slack is needed because an edge along an axis has no extent in the
                        // other direction, and rounding would then rule out vertices lying on it.
                        if (p.x < std::min(a.x, b.x) - 1e-3f || p.x > std::max(a.x, b.x) + 1e-3f ||
                            p.z < std::min(a.z, b.z) - 1e-3f || p.z > std::max(a.z, b.z) + 1e-3f)
                            continue;
                        const glm::vec2 d(b.x - a.x, b.z - a.z), w(p.x - a.x, p.z - a.z);
                        const float length = glm::length(d);
                        const float along = glm::dot(w, d) / length;
                        const float off = std::abs(d.x * w.y - d.y * w.x) / length;
                        // On an edge from (0, 0) to (4, 0), a vertex at (2, 0) has off 0 and along
                        // 2 and fails; one at (4, 0) is a shared end and passes.
                        EXPECT_FALSE(off < 1e-4f && along > 1e-3f && along < length - 1e-3f)
                            << "a vertex at " << p.x << ", " << p.z
                            << " in the middle of an edge of layer " << k;
                    }
                }
            }
        }
    }
}

TEST(GroundCuts, KeepsWhatIsNotGroundAndGroundOutsideTheCoversHeights) {
    GroundCuts cuts;
    // Less its margin this reaches 4.7 from the middle, so the 4 by 4 shapes below fit wholly
    // under it.
    cuts.AddCover({{-5.f, -5.f}, {5.f, -5.f}, {5.f, 5.f}, {-5.f, 5.f}}, 0.3f, -0.1f, 0.f);
    // Too small within its margin, and not convex: neither hides anything.
    cuts.AddCover({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}, 0.3f, -1.f, 1.f);
    // The corner at the origin makes a notch. Its heights, like those of the small square, take in
    // all the cases, so the ones that must stay whole would show if either cover counted.
    cuts.AddCover({{-9.f, -9.f}, {9.f, -9.f}, {0.f, 0.f}, {9.f, 9.f}, {-9.f, 9.f}}, 0.f, -1.f, 1.f);
    const struct {
        const char* name;
        MeshRenderer::Shape shape;
        float y;
        bool cut;
    } cases[] = {
        {"ground under the cover", MeshRenderer::Shape::Plane, -0.05f, true},
        {"ground too far under it", MeshRenderer::Shape::Plane, -0.2f, false},
        {"ground level with it", MeshRenderer::Shape::Plane, 0.05f, false},
        {"a box standing in it", MeshRenderer::Shape::Box, -0.05f, false},
    };
    for (const auto& c : cases) {
        std::vector<MeshVertex> triangles;
        mb::AppendShape(triangles, c.shape, glm::translate(glm::mat4(1.f), {0.f, c.y, 0.f}),
                        {4.f, 1.f, 4.f}, kGrass);
        const std::vector<MeshVertex> before = triangles;
        cuts.Cut(triangles);
        if (c.cut) {
            EXPECT_TRUE(triangles.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(triangles.size(), before.size()) << c.name;
        // Compared index by index, so untouched triangles must also keep their order.
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(triangles[i].position, before[i].position) << c.name;
    }
}

// What a ribbon hides lies inside it by the inset, and follows it from end to end.
TEST(GroundCuts, RibbonCoverKeepsInsideTheRibbonAlongItsLength) {
    // With radius 12 the path turns through 50 / 12, about 4.2 radians, so the inset is also tried
    // on a tight curve.
    for (float radius : {0.f, 12.f, 40.f}) {
        const auto points = Path(50.f, radius, 0.f);
        const auto quads = mb::RibbonCover(points, 10.f, 0.3f);
        ASSERT_FALSE(quads.empty());
        for (const GroundOutline& quad : quads) {
            ASSERT_EQ(quad.size(), 4u);
            for (const glm::vec2& q : quad) {
                // Off the path's centre line by no more than half the width less the inset.
                float nearest = 1e30f;
                for (size_t i = 0; i + 1 < points.size(); ++i) {
                    const glm::vec2 a(points[i].position.x, points[i].position.z);
                    const glm::vec2 b(points[i + 1].position.x, points[i + 1].position.z);
                    // Clamping keeps the nearest point on the segment itself, not on the line
                    // drawn on past its ends.
                    const float t =
                        std::clamp(glm::dot(q - a, b - a) / glm::dot(b - a, b - a), 0.f, 1.f);
                    nearest = std::min(nearest, glm::length(q - (a + (b - a) * t)));
                }
                EXPECT_LE(nearest, 5.f - 0.3f + 1e-3f) << radius;
            }
        }
        for (const engine::RibbonPoint& p : points) {
            float deepest = -1e30f;
            for (const GroundOutline& quad : quads)
                deepest = std::max(deepest, Depth(quad, {p.position.x, p.position.z}));
            // The first and last points may lie right on a quad's end, where the depth is 0, hence
            // the small allowance.
            EXPECT_GE(deepest, -1e-3f) << "the path at " << p.distance << " left out, " << radius;
        }
    }
}

}  // namespace
