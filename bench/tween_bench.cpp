// Tween costs: the Animate walk at 10k and 100k running tweens beside a hand-written loop doing
// the same easing and the same writes, and starting a tween (time and heap allocations).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <glm/glm.hpp>
#include <new>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"
#include "engine/world.h"
#include "support/allocation_counter.h"

namespace {

constexpr double kFrame = 1.0 / 60;

struct Scene {
    explicit Scene(int n) {
        engine::Log::SetStderrEnabled(false);
        objects.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            objects.push_back(engine::GameObject::Create("o"));
        world.Tick(kFrame);  // sets the frame time that Animate reads
    }
    engine::World world;
    std::vector<engine::GameObject*> objects;
};

// Endless tweens with different durations, so none ends and their phases differ.
float Duration(size_t i) {
    return 0.5f + static_cast<float>(i % 7) * 0.25f;
}
glm::vec3 Target(size_t i) {
    return glm::vec3(static_cast<float>(i % 13), 1.f, 2.f);
}

void BM_TweenUpdate(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (size_t i = 0; i < scene.objects.size(); ++i) {
        engine::Tweens::LocalMove(scene.objects[i]->transform(), Target(i), Duration(i))
            .SetLoops(-1);
    }
    engine::TweenSystem& tweens = engine::Tweens::System();
    for (auto _ : state)
        tweens.Animate();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenUpdate)->Arg(10'000)->Arg(100'000);

// The baseline: the same tweens as a plain array, eased the same way and written to the same
// transforms, without ids, liveness checks, delays or callbacks.
void BM_BaselineUpdate(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    struct Plain {
        engine::Transform* target;
        glm::vec3 from, to;
        float elapsed, duration;
    };
    std::vector<Plain> plain;
    for (size_t i = 0; i < scene.objects.size(); ++i) {
        engine::Transform& t = scene.objects[i]->transform();
        plain.push_back({&t, t.localPosition(), Target(i), 0.f, Duration(i)});
    }
    const auto dt = static_cast<float>(kFrame);
    for (auto _ : state) {
        for (Plain& p : plain) {
            p.elapsed += dt;
            if (p.elapsed >= p.duration) p.elapsed -= p.duration;
            const float e = engine::EaseValue(engine::kDefaultEase, p.elapsed / p.duration);
            p.target->setLocalPosition(p.from + (p.to - p.from) * e);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BaselineUpdate)->Arg(10'000)->Arg(100'000);

// Starting tweens the way the game does (options chained, a capturing callback), after the pool
// has grown once. Killed in batches outside the timing.
void BM_TweenStart(benchmark::State& state) {
    constexpr int kBatch = 1000;
    Scene scene(kBatch);
    std::vector<engine::Ref<engine::GameObject>> refs(scene.objects.begin(), scene.objects.end());
    int done = 0;
    auto startBatch = [&] {
        for (int i = 0; i < kBatch; ++i) {
            engine::Transform& t = scene.objects[static_cast<size_t>(i)]->transform();
            engine::Tweens::LocalMoveY(t, 2.5f, 0.5f)
                .SetEase(engine::Ease::InOutBack)
                .SetId("ByDefaultMoving")
                .OnComplete([&done, ref = refs[static_cast<size_t>(i)]] { done += ref ? 1 : 0; });
        }
    };
    startBatch();
    engine::Tweens::KillById("ByDefaultMoving");
    long allocations = 0;
    long started = 0;
    for (auto _ : state) {
        const long before = bench::allocations.load();
        startBatch();
        allocations += bench::allocations.load() - before;
        started += kBatch;
        state.PauseTiming();
        engine::Tweens::KillById("ByDefaultMoving");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(started);
    state.counters["allocs_per_start"] =
        static_cast<double>(allocations) / static_cast<double>(started);
    state.counters["ns_per_start"] = benchmark::Counter(
        static_cast<double>(started), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(done);
}
BENCHMARK(BM_TweenStart);

}  // namespace
