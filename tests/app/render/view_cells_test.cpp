#include "app/render/view_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

namespace {

struct Point {
    glm::vec3 position;
    int id;
};

// A camera at the origin looking down +z (as the game's cameras do), 60 degrees high, square.
glm::mat4 LookDownZ() {
    return glm::perspective(glm::radians(60.f), 1.f, 0.3f, 100.f) *
           glm::lookAt(glm::vec3(0.f), glm::vec3(0.f, 0.f, 1.f), glm::vec3(0.f, 1.f, 0.f));
}

TEST(ViewCellsFrustum, SeesWhatIsInsideOrAcrossTheEdgesOnly) {
    const app::Frustum frustum(LookDownZ());
    const struct {
        glm::vec3 low, high;
        bool seen;
    } cases[] = {
        {{-1.f, -1.f, 9.f}, {1.f, 1.f, 11.f}, true},          // ahead
        {{-50.f, -1.f, 9.f}, {50.f, 1.f, 11.f}, true},        // across the whole view
        {{-1.f, -1.f, -11.f}, {1.f, 1.f, -9.f}, false},       // behind
        {{30.f, -1.f, 9.f}, {32.f, 1.f, 11.f}, false},        // off to the side
        {{-1.f, 20.f, 9.f}, {1.f, 22.f, 11.f}, false},        // overhead
        {{-1.f, -1.f, 150.f}, {1.f, 1.f, 160.f}, false},      // beyond the far plane
        {{-200.f, -1.f, -200.f}, {200.f, 1.f, 200.f}, true},  // the camera inside it
    };
    for (const auto& c : cases)
        EXPECT_EQ(frustum.Sees(c.low, c.high), c.seen) << c.low.x << " " << c.low.z;
}

TEST(ViewCellsHorizon, CoversTheScreenAboveWhereTheViewLooksLevel) {
    const struct {
        const char* name;
        float pitchDegrees;  // up from level
        float area;          // of the screen's 4
    } cases[] = {{"level", 0.f, 2.f}, {"down past the view's top", -40.f, 0.f}, {"up", 40.f, 4.f}};
    for (const auto& c : cases) {
        const float pitch = glm::radians(c.pitchDegrees);
        const glm::vec3 eye(3.f, 10.f, -2.f);
        const glm::mat4 viewProjection =
            glm::perspective(glm::radians(60.f), 0.5f, 0.3f, 1000.f) *
            glm::lookAt(eye, eye + glm::vec3(0.f, std::sin(pitch), std::cos(pitch)),
                        glm::vec3(0.f, 1.f, 0.f));
        const std::vector<glm::vec2> sky = app::ScreenAboveHorizon(glm::inverse(viewProjection));
        ASSERT_EQ(sky.size() % 3, 0u) << c.name;
        float area = 0.f;
        for (size_t i = 0; i < sky.size(); i += 3) {
            const glm::vec2 u = sky[i + 1] - sky[i], v = sky[i + 2] - sky[i];
            area += 0.5f * std::abs(u.x * v.y - u.y * v.x);
            for (size_t k = i; k < i + 3; ++k)
                EXPECT_GE(sky[k].y, c.pitchDegrees == 0.f ? -1e-4f : -1.f) << c.name;
        }
        EXPECT_NEAR(area, c.area, 1e-3f) << c.name;
    }
}

TEST(ViewCellsSplit, KeepsEveryTriangleWholeInOrderWithinItsSquaresBox) {
    // Triangles whose centres fall in three squares of 10 units, interleaved.
    std::vector<Point> in;
    const glm::vec2 centres[] = {{1.f, 1.f}, {15.f, 2.f}, {3.f, 4.f}, {-4.f, 25.f}, {12.f, 8.f}};
    for (int t = 0; t < 5; ++t) {
        const glm::vec3 c(centres[t].x, 0.f, centres[t].y);
        for (const glm::vec3& d :
             {glm::vec3(-2.f, 0.f, 0.f), glm::vec3(1.f, 3.f, -1.f), glm::vec3(1.f, -3.f, 1.f)})
            in.push_back({c + d, t});
    }
    std::vector<Point> out;
    std::vector<app::Cell> cells;
    app::SplitIntoCells(in, 10.f, out, cells);
    ASSERT_EQ(out.size(), in.size());
    ASSERT_EQ(cells.size(), 3u);
    std::vector<std::vector<int>> ids;
    size_t next = 0;
    for (const app::Cell& cell : cells) {
        EXPECT_EQ(cell.first, next);
        next += cell.count;
        ASSERT_EQ(cell.count % 3, 0u);
        std::vector<int> seen;
        for (size_t i = cell.first; i < cell.first + cell.count; ++i) {
            EXPECT_EQ(out[i].id, out[cell.first + (i - cell.first) / 3 * 3].id);  // whole
            EXPECT_TRUE(glm::all(glm::greaterThanEqual(out[i].position, cell.low)));
            EXPECT_TRUE(glm::all(glm::lessThanEqual(out[i].position, cell.high)));
            if ((i - cell.first) % 3 == 0) seen.push_back(out[i].id);
        }
        ids.push_back(seen);
    }
    EXPECT_EQ(next, out.size());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::vector<int>>{{0, 2}, {1, 4}, {3}}));
}

// Parts laid out one by one and merged give the cells that the split of all their triangles gives,
// with the same triangles in the same order, and so do the merges after some parts changed, went
// or came, with only their squares marked and only the stretch they wrote uploaded.
TEST(ViewCellsMerge, PutsTogetherWhatTheSplitOfAllThePartsGives) {
    auto part = [](int id, std::initializer_list<glm::vec2> centres) {
        std::vector<Point> triangles;
        for (const glm::vec2& c : centres)
            for (const glm::vec3& d :
                 {glm::vec3(-2.f, 0.f, 0.f), glm::vec3(1.f, 3.f, -1.f), glm::vec3(1.f, -3.f, 1.f)})
                triangles.push_back({glm::vec3(c.x, 0.f, c.y) + d, id});
        return triangles;
    };
    std::vector<std::vector<Point>> parts = {part(0, {{1.f, 1.f}, {15.f, 2.f}}),
                                             part(1, {{3.f, 4.f}}),
                                             part(2, {{-4.f, 25.f}, {12.f, 8.f}, {2.f, 2.f}})};
    std::vector<app::CellLayout<Point>> laid(4);
    app::CellMerge<Point> merge;
    std::vector<Point> merged,
        uploaded;  // the merge's array and its upload, kept from step to step
    // Each step changes the parts and names those whose squares it reaches.
    const std::vector<std::pair<std::function<void()>, std::vector<size_t>>> steps = {
        {[] {}, {}},
        {[&] {
             parts[1] = part(1, {{14.f, 3.f}});
         },
         {1}},
        {[&] {
             parts.push_back(part(3, {{5.f, 5.f}, {-3.f, 22.f}}));
         },
         {3}},
        {[&] { parts.erase(parts.begin()); }, {0}},
    };
    for (size_t s = 0; s < steps.size(); ++s) {
        SCOPED_TRACE(s);
        for (size_t p : steps[s].second)
            if (p < laid.size()) merge.Mark(laid[p]);
        steps[s].first();
        if (s == 3) laid.erase(laid.begin());
        std::vector<const app::CellLayout<Point>*> layouts;
        std::vector<Point> all;
        for (size_t p = 0; p < parts.size(); ++p) {
            laid[p].Split(parts[p], 10.f);
            if (s == 0 || std::ranges::count(steps[s].second, p)) merge.Mark(laid[p]);
            layouts.push_back(&laid[p]);
            all.insert(all.end(), parts[p].begin(), parts[p].end());
        }
        std::vector<Point> expected;
        std::vector<app::Cell> expectedCells, mergedCells;
        app::SplitIntoCells(all, 10.f, expected, expectedCells);
        app::Written written;
        merge.Build(layouts, merged, written);
        merge.AppendCells(mergedCells);
        // An upload of what was written, as the renderer makes it, holds the cells.
        if (merged.size() > uploaded.size()) {
            uploaded = merged;
        } else if (written.from < written.to) {
            std::copy(merged.begin() + static_cast<std::ptrdiff_t>(written.from),
                      merged.begin() + static_cast<std::ptrdiff_t>(written.to),
                      uploaded.begin() + static_cast<std::ptrdiff_t>(written.from));
        }
        ASSERT_EQ(mergedCells.size(), expectedCells.size());
        for (size_t c = 0; c < mergedCells.size(); ++c) {
            const app::Cell &got = mergedCells[c], &want = expectedCells[c];
            ASSERT_EQ(got.count, want.count);
            EXPECT_EQ(got.low, want.low);
            EXPECT_EQ(got.high, want.high);
            for (size_t i = 0; i < got.count; ++i) {
                EXPECT_EQ(uploaded[got.first + i].id, expected[want.first + i].id);
                EXPECT_EQ(uploaded[got.first + i].position, expected[want.first + i].position);
            }
        }
    }
}

}  // namespace
