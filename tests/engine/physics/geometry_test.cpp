#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <span>
#include <vector>

#include "engine/game_object.h"
#include "engine/physics/bounds.h"
#include "engine/physics/broad_phase.h"
#include "engine/physics/collider.h"
#include "engine/physics/oriented_box.h"
#include "engine/world.h"

using engine::Bounds;
using engine::OrientedBox;
using engine::Transform;

namespace {

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_LT(glm::distance(actual, expected), 1e-4f)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

TEST(ClosestPointTest, ClampsToTheWorldBoundsOfTheVolume) {
    engine::World world;
    engine::GameObject* o = engine::GameObject::Create("Traffic");
    o->transform().setPosition({10, 0, 0});
    auto* volume = o->AddComponent<engine::Collider>();
    volume->setSize(glm::vec3(2));  // bounds [9, 11] x [-1, 1] x [-1, 1]

    struct Case {
        const char* what;
        glm::vec3 position, expected;
    };
    const Case cases[] = {
        {"inside", {10.5f, 0.2f, -0.3f}, {10.5f, 0.2f, -0.3f}},
        {"on a face", {11, 0, 0}, {11, 0, 0}},
        {"beyond +x", {15, 0.5f, 0}, {11, 0.5f, 0}},
        {"beyond -x", {0, 0.5f, 0}, {9, 0.5f, 0}},
        {"beyond +y", {10, 4, 0.5f}, {10, 1, 0.5f}},
        {"beyond -y", {10, -4, 0.5f}, {10, -1, 0.5f}},
        {"beyond +z", {9.5f, 0, 3}, {9.5f, 0, 1}},
        {"beyond -z", {9.5f, 0, -3}, {9.5f, 0, -1}},
        {"past a corner", {20, 5, -7}, {11, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectNear(volume->ClosestPoint(c.position), c.expected);
    }

    // Turned, the volume's bounds grow to enclose it, and the closest point is of the bounds.
    o->transform().setRotation(Transform::Euler({0, 45, 0}));
    const float reach = std::sqrt(2.f);
    ExpectNear(volume->bounds().size(), {2 * reach, 2, 2 * reach});
    ExpectNear(volume->ClosestPoint({15, 0, 0}), {10 + reach, 0, 0});
    ExpectNear(volume->ClosestPoint({10 + reach, 0, reach}), {10 + reach, 0, reach});
}

// A rigid motion of the whole scene moves no separating axis out of existence.
OrientedBox Moved(const OrientedBox& b, const glm::quat& q) {
    OrientedBox m = b;
    m.center = q * b.center;
    m.axes = glm::mat3_cast(q) * b.axes;
    return m;
}

OrientedBox Box(glm::vec3 center, glm::vec3 euler, glm::vec3 size) {
    return {center, glm::mat3_cast(Transform::Euler(euler)), size * 0.5f};
}

TEST(OrientedBoxTest, OverlapFollowsTheSeparatingAxes) {
    const float root2 = std::sqrt(2.f);
    // Two unit-half cubes whose ridges cross at right angles, `gap` apart along x: only the cross
    // product of the two ridge edges separates them.
    auto ridges = [&](float gap) {
        return std::pair{Box({0, 0, 0}, {0, 0, 45}, glm::vec3(2)),
                         Box({2 * root2 + gap, 0, 0}, {0, 45, 0}, glm::vec3(2))};
    };
    struct Case {
        const char* what;
        OrientedBox a, b;
        bool overlap;
    };
    const Case cases[] = {
        {"same place", Box({0, 0, 0}, {}, glm::vec3(1)), Box({0, 0, 0}, {}, glm::vec3(1)), true},
        {"apart on x", Box({0, 0, 0}, {}, glm::vec3(1)), Box({1.01f, 0, 0}, {}, glm::vec3(1)),
         false},
        {"faces touch", Box({0, 0, 0}, {}, glm::vec3(1)), Box({1, 0, 0}, {}, glm::vec3(1)), true},
        {"one inside the other", Box({0, 0, 0}, {}, glm::vec3(10)),
         Box({1, 2, 3}, {30, 40, 50}, glm::vec3(1)), true},
        {"on a turned bar", Box({0, 0, 0}, {0, 45, 0}, {4, 0.2f, 0.2f}),
         Box({1, 0, -1}, {}, glm::vec3(0.2f)), true},
        {"beside a turned bar", Box({0, 0, 0}, {0, 45, 0}, {4, 0.2f, 0.2f}),
         Box({1.2f, 0, 1.2f}, {}, glm::vec3(0.2f)), false},
        {"corner into face", Box({0, 0, 0}, {}, glm::vec3(2)),
         Box({1 + root2 - 0.05f, 0, 0}, {0, 45, 0}, glm::vec3(2)), true},
        {"corner short of face", Box({0, 0, 0}, {}, glm::vec3(2)),
         Box({1 + root2 + 0.05f, 0, 0}, {0, 45, 0}, glm::vec3(2)), false},
        {"ridges crossing", ridges(-0.05f).first, ridges(-0.05f).second, true},
        {"ridges apart", ridges(0.05f).first, ridges(0.05f).second, false},
        {"flat box", Box({0, 0, 0}, {}, {2, 0, 2}), Box({0.5f, 0.4f, 0}, {0, 0, 30}, glm::vec3(1)),
         true},
    };
    const glm::quat motions[] = {glm::quat(1, 0, 0, 0), Transform::Euler({20, 35, -50}),
                                 Transform::Euler({-70, 10, 125})};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const glm::quat& q : motions) {
            const OrientedBox a = Moved(c.a, q);
            const OrientedBox b = Moved(c.b, q);
            EXPECT_EQ(a.Overlaps(b), c.overlap);
            EXPECT_EQ(b.Overlaps(a), c.overlap);
            if (c.overlap) {
                EXPECT_TRUE(a.bounds().Intersects(b.bounds()));
            }
        }
    }
}

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

Pairs Sorted(const std::vector<engine::BroadPhase::Pair>& found) {
    Pairs out;
    for (auto p : found)
        out.emplace_back(std::min(p.a, p.b), std::max(p.a, p.b));
    std::sort(out.begin(), out.end());
    return out;
}

// The grid must find exactly the pairs that testing every pair finds, each once, whatever the
// mix: crowds of small boxes, points, a few huge ones, and boxes far beyond the grid's range, in a
// crowded scene (a bucket per cell) and in a sparse one (hashed cells); with roles, only pairs
// with a wanted box, and nothing of a box left out (its bounds are not finite); with only a few
// wanted boxes, which are tested directly, the same. The order it gives the boxes afterwards holds
// each of them once (none when no grid was built).
TEST(BroadPhaseTest, FindsExactlyThePairsThatOverlap) {
    using engine::BroadPhase;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    BroadPhase grid;
    std::vector<BroadPhase::Pair> found;
    std::vector<uint32_t> order;
    enum Mix { kAllWanted, kRoles, kFewWanted };
    for (const Mix mix : {kAllWanted, kRoles, kFewWanted}) {
        const bool withRoles = mix != kAllWanted;
        for (int round = 0; round < 7; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round << " mix " << int(mix));
            std::vector<Bounds> boxes;
            std::vector<uint8_t> roles;
            const float area = round == 6 ? 2000.f : 10.f + 30.f * float(round);
            for (int i = 0; i < 400; ++i) {
                const glm::vec3 c(unit(rng) * area, unit(rng) * 3.f, unit(rng) * area);
                glm::vec3 s(0.2f + unit(rng) * 2.f);
                if (i % 50 == 0) s = glm::vec3(area * 0.6f);  // spans many cells
                if (i % 37 == 0) s = glm::vec3(0);            // a point
                if (i % 61 == 0) s.x = 3e8f;                  // reaches past the clamped range
                boxes.push_back(Bounds::FromCenterSize(c + glm::vec3(round == 5 ? 1e7f : 0.f), s));
                const float r = unit(rng);
                const bool wanted = mix == kFewWanted ? i % 80 == 3 : r < 0.3f;
                roles.push_back(uint8_t(wanted     ? BroadPhase::kWanted
                                        : r < 0.9f ? BroadPhase::kPassive
                                                   : BroadPhase::kLeftOut));
            }
            const auto role = [&](uint32_t i) {
                return withRoles ? roles[i] : uint8_t(BroadPhase::kWanted);
            };
            Pairs expected;
            for (uint32_t i = 0; i < boxes.size(); ++i) {
                for (uint32_t j = i + 1; j < boxes.size(); ++j) {
                    if (role(i) == BroadPhase::kLeftOut || role(j) == BroadPhase::kLeftOut)
                        continue;
                    if (role(i) != BroadPhase::kWanted && role(j) != BroadPhase::kWanted) continue;
                    if (boxes[i].Intersects(boxes[j])) expected.emplace_back(i, j);
                }
            }
            for (uint32_t i = 0; i < boxes.size(); ++i) {
                if (role(i) == BroadPhase::kLeftOut)
                    boxes[i] = {glm::vec3(std::nanf("")), glm::vec3(0)};
            }
            found.clear();
            grid.FindPairs(
                boxes, found,
                withRoles ? std::span<const uint8_t>(roles) : std::span<const uint8_t>());
            const Pairs got = Sorted(found);
            EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "a pair came twice";
            EXPECT_EQ(got, expected);
            grid.Order(order);
            std::sort(order.begin(), order.end());
            std::vector<uint32_t> each(mix == kFewWanted ? 0 : boxes.size());
            std::iota(each.begin(), each.end(), 0u);
            EXPECT_EQ(order, each);
            if (mix != kFewWanted) {
                EXPECT_LT(grid.cellSize(), 5.f) << "the few huge boxes must not coarsen the grid";
            }
        }
    }
}

}  // namespace
