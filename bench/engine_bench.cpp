// Core runtime costs: update dispatch against a plain virtual loop, routine resume, timed calls,
// prefab instantiation and a steady frame's heap allocations.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/reflection.h"
#include "engine/world.h"
#include "support/allocation_counter.h"

namespace {

// The same small piece of work in every type, so dispatch is what differs.
template <int K>
class Spin : public engine::Component {
  public:
    float value = 0;
    // The value tends towards 1000 * K (3000 for K = 3), so it stays finite however many frames
    // run, and each update depends on the one before.
    void Update() override { value = value * 0.999f + static_cast<float>(K); }
};

// The baseline: the same work through a plain virtual call over an array.
struct PlainBase {
    // Needed because the loop benchmark owns its items as unique_ptr<PlainBase> and deletes the
    // derived objects through it.
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
template <int K>
struct PlainSpin : PlainBase {
    float value = 0;
    void Update() override { value = value * 0.999f + static_cast<float>(K); }
};

// Creates n objects with one Spin component each, cycling through the types: with types = 4,
// object 6 gets Spin<2>. Create takes no world, so callers construct theirs first. types must be
// at least 1, since it is the divisor; remainders of 3 and more all get Spin<3>.
void Populate(int n, int types) {
    for (int i = 0; i < n; ++i) {
        engine::GameObject* go = engine::GameObject::Create("o");
        switch (i % types) {
            case 0:
                go->AddComponent<Spin<0>>();
                break;
            case 1:
                go->AddComponent<Spin<1>>();
                break;
            case 2:
                go->AddComponent<Spin<2>>();
                break;
            default:
                go->AddComponent<Spin<3>>();
                break;
        }
    }
}

void BM_WorldUpdate(benchmark::State& state) {
    engine::World world;
    Populate(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    world.Tick(1.0 / 60);  // Start
    for (auto _ : state)
        world.Tick(1.0 / 60);
    // An item is one component update, so the rate compares directly with the one from
    // BM_PlainVirtualLoop.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The second argument is the number of types: with 1 every object runs the same Update, with 4 the
// types alternate from object to object.
BENCHMARK(BM_WorldUpdate)->ArgsProduct({{1000, 10000, 100000}, {1, 4}});

void BM_PlainVirtualLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int types = static_cast<int>(state.range(1));
    std::vector<std::unique_ptr<PlainBase>> items;
    for (int i = 0; i < n; ++i) {
        // The same interleaving of types as in Populate, so both benchmarks meet the types in the
        // same creation order.
        switch (i % types) {
            case 0:
                items.push_back(std::make_unique<PlainSpin<0>>());
                break;
            case 1:
                items.push_back(std::make_unique<PlainSpin<1>>());
                break;
            case 2:
                items.push_back(std::make_unique<PlainSpin<2>>());
                break;
            default:
                items.push_back(std::make_unique<PlainSpin<3>>());
                break;
        }
    }
    for (auto _ : state) {
        for (auto& it : items)
            it->Update();
        // Makes the compiler treat the written values as observed, so it cannot drop or merge the
        // updates of successive iterations.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainVirtualLoop)->ArgsProduct({{1000, 10000, 100000}, {1, 4}});

class Looper : public engine::Component {
  public:
    long steps = 0;
    // Never finishes: each resume adds one step and suspends again, so the number of waiting
    // routines stays constant while a benchmark runs.
    engine::Routine Loop() {
        for (;;) {
            ++steps;
            co_await engine::NextFrame{};
        }
    }
    // Empty on purpose of measurement: what BM_TimedCallFiring times is then the firing itself.
    // Describe registers it under the string that benchmark passes to Add, so the two names must
    // stay the same.
    void Noop() {}
    static void Describe(engine::TypeBuilder<Looper>& t) { t.Op("Noop", &Looper::Noop); }
};

}  // namespace

// The prefab text built below refers to this component by the string "Looper", so renaming the
// class means changing that text too.
ENGINE_REGISTER_COMPONENT(Looper)

namespace {

// Per resumed routine: a frame with 10,000 routines waiting a frame each.
void BM_RoutineResume(benchmark::State& state) {
    engine::World world;
    const int n = 10000;
    for (int i = 0; i < n; ++i) {
        auto* l = engine::GameObject::Create("r")->AddComponent<Looper>();
        l->StartRoutine(l->Loop());
    }
    // Resume is called directly, without Tick, so the loop keeps its own frame number. It is
    // raised before each call, giving every Resume a number one higher than the last, which is
    // what routines waiting for the next frame need.
    uint64_t frame = world.frameCount();
    for (auto _ : state)
        world.routines().Resume(++frame, 0, 0);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RoutineResume);

// Per fired call: 1,000 timed calls due at once.
void BM_TimedCallFiring(benchmark::State& state) {
    engine::World world;
    auto* l = engine::GameObject::Create("t")->AddComponent<Looper>();
    double t = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Queued with the clock stopped, so adding is not part of the result. All calls are due at
        // the very time passed to Fire: the first iteration adds and fires at 0, the next at 1.
        for (int i = 0; i < 1000; ++i)
            world.timedCalls().Add(*l, "Noop", t);
        state.ResumeTiming();
        world.timedCalls().Fire(t);
        t += 1;
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TimedCallFiring);

// Builds the JSON for one root and 99 children, 100 objects in all, each with a Looper. The comma
// goes before every child but the first, because JSON allows none after the last.
std::string HundredObjectPrefab() {
    std::string children;
    for (int i = 0; i < 99; ++i) {
        if (i) children += ",";
        children += R"({"name": "c)" + std::to_string(i) +
                    R"(", "position": [1, 2, 3], "components": [{"type": "Looper"}]})";
    }
    return R"({"name": "root", "components": [{"type": "Looper"}], "children": [)" + children +
           "]}";
}

void BM_InstantiatePrefab100(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::World world;
    // Parsed once before the loop, so the timing covers Instantiate and not the reading of the
    // text.
    auto prefab = engine::Prefab::Parse(HundredObjectPrefab(), "bench");
    engine::GameObject* parent = engine::GameObject::Create("parent");
    for (auto _ : state) {
        engine::GameObject* go = prefab->Instantiate(&parent->transform());
        state.PauseTiming();
        // Cleaning up happens with the clock stopped. The zero-length tick gives the world a frame
        // to deal with the destroyed copy before the next one is made.
        engine::GameObject::Destroy(go);
        world.Tick(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiatePrefab100)->Unit(benchmark::kMicrosecond);

// Heap allocations of one frame of a steady scene with updates, routines and timed calls.
void BM_SteadyFrameAllocations(benchmark::State& state) {
    engine::World world;
    Populate(1000, 4);
    for (int i = 0; i < 100; ++i) {
        auto* l = engine::GameObject::Create("r")->AddComponent<Looper>();
        l->StartRoutine(l->Loop());
    }
    // Ten frames run before the counter is read, so allocations made while the scene starts up are
    // not charged to the steady frames.
    for (int i = 0; i < 10; ++i)
        world.Tick(1.0 / 60);
    long before = bench::allocations.load();
    long frames = 0;
    for (auto _ : state) {
        world.Tick(1.0 / 60);
        ++frames;
    }
    // The counter is a running total, so only its growth since the reading before the loop counts.
    // A result of 2 would mean two allocations per frame on average.
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_SteadyFrameAllocations);

}  // namespace

namespace {

// The fixed cost of a frame with nothing in it.
void BM_EmptyFrame(benchmark::State& state) {
    engine::World world;
    for (auto _ : state)
        world.Tick(1.0 / 60);
}
BENCHMARK(BM_EmptyFrame);

}  // namespace
