// Trigger contacts of moving, turning boxes, beside a hand-written uniform grid doing the same
// job on plain arrays: find the overlapping pairs and report those that began this frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/world.h"
#include "support/allocation_counter.h"

namespace {

// Used both for moving the boxes and for the world's tick, so the two benchmarks advance the same
// motion by the same step.
constexpr float kDt = 1.f / 60.f;
// At 60 frames per second this is two simulated seconds, run before any measuring in both
// benchmarks.
constexpr int kWarmUpFrames = 120;

// Car-sized boxes driving and turning over a square, about one box per four square units, so
// a box touches one or two others at a time.
class Traffic {
  public:
    // The side grows with the square root of the count to keep the density constant: 100 boxes get
    // a side of 20, 10,000 a side of 200. The fixed seed gives both benchmarks the same boxes for
    // the same count.
    explicit Traffic(int count) : side_(std::sqrt(4.f * float(count))) {
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> u(0.f, 1.f);
        for (int i = 0; i < count; ++i) {
            pos.push_back({u(rng) * side_, u(rng), u(rng) * side_});
            // The heading sets both the velocity and the starting yaw, so a box first faces the
            // way it drives. Later yawRate, between -1 and 1 radians per second, turns the box but
            // not its path.
            const float heading = u(rng) * 6.2831853f;
            const float speed = 1.f + 4.f * u(rng);
            vel.push_back({std::sin(heading) * speed, 0, std::cos(heading) * speed});
            yaw.push_back(heading);
            yawRate.push_back((u(rng) - 0.5f) * 2.f);
            size.push_back({0.5f + u(rng), 0.5f + 0.5f * u(rng), 0.5f + u(rng)});
        }
    }
    void Step() {
        for (size_t i = 0; i < pos.size(); ++i) {
            pos[i] += vel[i] * kDt;
            // Only x and z are checked, because the vertical velocity is zero. The bounce flips
            // the velocity after the move, so a box can stand slightly outside the square for a
            // frame; at 5 units per second a step is about 0.08 units.
            for (int a : {0, 2}) {
                if (pos[i][a] < 0 || pos[i][a] > side_) vel[i][a] = -vel[i][a];
            }
            yaw[i] += yawRate[i] * kDt;
        }
    }
    std::vector<glm::vec3> pos, vel, size;
    std::vector<float> yaw, yawRate;

  private:
    float side_;
};

// The baseline: a dense grid of fixed cells over the known square, cleared and refilled every
// frame, world AABBs of the turned boxes, AABB overlap, and begun pairs found by comparing the
// sorted pair lists of two frames.
class PlainGrid {
  public:
    // The side passed in is wider than the traffic's square. For 100 boxes it is 20 + 10 = 30,
    // which gives 30 / 3 + 2 = 12 cells along each axis.
    explicit PlainGrid(const Traffic& t, float side) : cells_(int(side / kCell) + 2) {
        grid_.resize(size_t(cells_ * cells_));
        min_.resize(t.pos.size());
        max_.resize(t.pos.size());
    }
    // Returns how many pairs overlap now but did not in the previous call. It must run once per
    // traffic step; on the first call there is no previous list, so every overlap counts as begun.
    size_t Step(const Traffic& t) {
        // Clearing the cells one by one keeps their storage for the next frame.
        for (auto& cell : grid_)
            cell.clear();
        for (uint32_t i = 0; i < t.pos.size(); ++i) {
            const float c = std::abs(std::cos(t.yaw[i])), s = std::abs(std::sin(t.yaw[i]));
            const glm::vec3 h = t.size[i] * 0.5f;
            // Half extents of the upright box around the turned one. At a yaw of 90 degrees x and
            // z swap; half extents of 0.5 by 0.5 at 45 degrees reach about 0.71 both ways.
            const glm::vec3 reach(c * h.x + s * h.z, h.y, s * h.x + c * h.z);
            min_[i] = t.pos[i] - reach;
            max_[i] = t.pos[i] + reach;
            // A box goes into every cell it covers: one from x = 2.5 to 3.5 is listed in columns 1
            // and 2. Two overlapping boxes can therefore meet in several cells.
            for (int x = Cell(min_[i].x); x <= Cell(max_[i].x); ++x) {
                for (int z = Cell(min_[i].z); z <= Cell(max_[i].z); ++z)
                    grid_[Index(x, z)].push_back(i);
            }
        }
        pairs_.clear();
        for (int x = 0; x < cells_; ++x) {
            for (int z = 0; z < cells_; ++z) {
                const auto& cell = grid_[Index(x, z)];
                for (size_t a = 0; a < cell.size(); ++a) {
                    for (size_t b = a + 1; b < cell.size(); ++b) {
                        const uint32_t i = cell[a], j = cell[b];
                        if (!glm::all(glm::lessThanEqual(min_[i], max_[j])) ||
                            !glm::all(glm::lessThanEqual(min_[j], max_[i])))
                            continue;
                        // Reported once, by the cell holding the low corner of the overlap.
                        if (Cell(std::max(min_[i].x, min_[j].x)) != x ||
                            Cell(std::max(min_[i].z, min_[j].z)) != z)
                            continue;
                        // The smaller index goes into the high 32 bits, so boxes 7 and 3 give the
                        // same key in either order and keys can be compared between frames.
                        pairs_.push_back(uint64_t(std::min(i, j)) << 32 | std::max(i, j));
                    }
                }
            }
        }
        // Pairs are gathered in cell order, while the comparison below needs both lists ascending.
        std::sort(pairs_.begin(), pairs_.end());
        size_t begun = 0;
        auto prev = previous_.begin();
        // Walks both sorted lists once. With keys 2 and 5 before and 2, 4 and 5 now, only 4 has no
        // match and counts as begun.
        for (uint64_t p : pairs_) {
            while (prev != previous_.end() && *prev < p)
                ++prev;
            if (prev == previous_.end() || *prev != p) ++begun;
        }
        // Keeps this frame's sorted pairs for the next call and hands the old buffer back for
        // reuse.
        pairs_.swap(previous_);
        return begun;
    }

  private:
    static constexpr float kCell = 3.f;
    // The added 1 leaves index 0 for coordinates just below zero, which boxes at the edge reach:
    // -0.5 maps to 0 and 0.5 to 1. The clamp keeps anything farther out inside the grid.
    int Cell(float v) const { return std::clamp(int(std::floor(v / kCell)) + 1, 0, cells_ - 1); }
    size_t Index(int x, int z) const { return size_t(x) * size_t(cells_) + size_t(z); }

    int cells_;
    std::vector<std::vector<uint32_t>> grid_;
    std::vector<glm::vec3> min_, max_;
    std::vector<uint64_t> pairs_, previous_;
};

uint64_t gContacts = 0;

class CountContacts : public engine::Component {
  public:
    void OnTriggerEnter(engine::Collider&) override { ++gContacts; }
};

void BM_PlainGrid(benchmark::State& state) {
    const int n = int(state.range(0));
    Traffic traffic(n);
    PlainGrid grid(traffic, std::sqrt(4.f * float(n)) + 10.f);
    for (int f = 0; f < kWarmUpFrames; ++f) {
        traffic.Step();
        grid.Step(traffic);
    }
    size_t begun = 0;
    for (auto _ : state) {
        traffic.Step();
        begun += grid.Step(traffic);
    }
    state.counters["begun/frame"] = benchmark::Counter(double(begun) / double(state.iterations()));
}

void BM_TriggerContacts(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    const int n = int(state.range(0));
    Traffic traffic(n);
    engine::World world;
    std::vector<engine::Transform*> transforms;
    for (int i = 0; i < n; ++i) {
        engine::GameObject* o = engine::GameObject::Create("Car");
        auto* volume = o->AddComponent<engine::Collider>();
        volume->setSize(traffic.size[size_t(i)]);
        volume->setIsTrigger(true);
        o->AddComponent<CountContacts>();
        transforms.push_back(&o->transform());
    }
    // One measured frame includes writing every transform as well as the tick, just as the plain
    // benchmark times its traffic step.
    auto frame = [&] {
        traffic.Step();
        for (size_t i = 0; i < transforms.size(); ++i) {
            transforms[i]->setLocalPosition(traffic.pos[i]);
            transforms[i]->setLocalRotation(glm::angleAxis(traffic.yaw[i], glm::vec3(0, 1, 0)));
        }
        world.Tick(kDt);
    };
    for (int f = 0; f < kWarmUpFrames; ++f)
        frame();
    // Drops the contacts counted during the warm-up, so the average covers measured frames only.
    gContacts = 0;
    const long allocationsBefore = bench::allocations.load();
    for (auto _ : state)
        frame();
    const double frames = double(state.iterations());
    // Both boxes of a pair carry CountContacts, so a contact that begins is counted twice; halving
    // gives pairs, the unit PlainGrid reports.
    state.counters["begun/frame"] = benchmark::Counter(double(gContacts) / 2.0 / frames);
    state.counters["allocs/frame"] =
        benchmark::Counter(double(bench::allocations.load() - allocationsBefore) / frames);
}

BENCHMARK(BM_PlainGrid)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriggerContacts)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
