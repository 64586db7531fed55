// The still buffer's geometry on a level: built from nothing, and built again as at a checkpoint
// stop, where the passenger leaves it to walk and joins it again once it stands. Only the
// building of the vertices on the CPU, not their upload.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <glm/glm.hpp>
#include <vector>

#include "app/render/still_scene.h"
#include "engine/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/transform.h"
#include "game/gameplay/passenger.h"
#include "support/game_scene.h"

namespace {

const glm::vec3 kLight = glm::normalize(glm::vec3(0.3f, -1.f, 0.5f));

// The level's meshes that nothing drives along a spline: what keeps still.
std::vector<const engine::MeshRenderer*> StillMeshes(engine::World& world) {
    std::vector<const engine::MeshRenderer*> still;
    for (const engine::MeshRenderer* mesh : world.GetSystem<engine::RenderSystem>().meshes())
        if (!app::SplineRider(mesh->gameObject())) still.push_back(mesh);
    return still;
}

void BM_StillBuild(benchmark::State& state) {
    bench::Device device;
    engine::World world;
    if (!bench::LoadGame(world, static_cast<int>(state.range(0)))) {
        state.SkipWithError("the game scene did not load");
        return;
    }
    const std::vector<const engine::MeshRenderer*> still = StillMeshes(world);
    size_t vertices = 0;
    for (auto _ : state) {
        app::StillScene scene;
        scene.Build(still, kLight);
        vertices = scene.vertices().size();
        benchmark::DoNotOptimize(scene.vertices().data());
    }
    state.counters["meshes"] = static_cast<double>(still.size());
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_StillBuild)->Arg(4)->Arg(9)->Unit(benchmark::kMillisecond);

// A stop's builds in turn: without the passenger (it walks), then with it a step further on
// (it stands there).
void BM_StillRebuildAtStop(benchmark::State& state) {
    bench::Device device;
    engine::World world;
    if (!bench::LoadGame(world, static_cast<int>(state.range(0))) || !game::Passenger::Instance) {
        state.SkipWithError("the game scene did not load");
        return;
    }
    engine::Transform& passenger = game::Passenger::Instance->transform();
    std::vector<const engine::MeshRenderer*> figure;
    for (const engine::MeshRenderer* mesh :
         passenger.gameObject().GetComponentsInChildren<engine::MeshRenderer>())
        figure.push_back(mesh);
    const std::vector<const engine::MeshRenderer*> with = StillMeshes(world);
    std::vector<const engine::MeshRenderer*> without;
    std::ranges::copy_if(with, std::back_inserter(without), [&](const engine::MeshRenderer* m) {
        return std::ranges::find(figure, m) == figure.end();
    });
    app::StillScene scene;
    scene.Build(with, kLight);
    bool walking = false;
    for (auto _ : state) {
        walking = !walking;
        if (!walking) {
            state.PauseTiming();
            passenger.setPosition(passenger.position() + glm::vec3(0.f, 0.f, 0.1f));
            state.ResumeTiming();
        }
        scene.Build(walking ? without : with, kLight);
        benchmark::DoNotOptimize(scene.vertices().data());
    }
    state.counters["figure"] = static_cast<double>(figure.size());
}
BENCHMARK(BM_StillRebuildAtStop)->Arg(4)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace
