// The cross-promotion picture walk over a data file of 28,000 entries that are all skipped
// (installed apps and the running app), as a server can send under the data file's size limit:
// the main-thread time of every frame from the start of the walk until the list is ready, from
// the server and from the cache.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/world.h"
#include "game/crosspromo/cross_promotion_data.h"
#include "game/crosspromo/cross_promotion_manager.h"
#include "platform/package_query.h"

namespace {

using game::CrossPromotionManager;

constexpr double kFrame = 1.0 / 60;
constexpr int kEntries = 28000;
constexpr const char* kAppId = "com.maker.curbside";
constexpr const char* kInstalled = "com.maker.installed";

std::shared_ptr<game::CrossPromotionData> SkippedEntries() {
    auto data = std::make_shared<game::CrossPromotionData>();
    auto& list = data->interstitialGamesList.interstitialDataList;
    for (int i = 0; i < kEntries; ++i) {
        const std::string image = "http://127.0.0.1:9/img/" + std::to_string(i) + ".png";
        list.push_back({{i % 2 ? kAppId : kInstalled, image, image}});
    }
    return data;
}

void BM_CrossPromotionWalkOfSkippedEntries(benchmark::State& state) {
    const bool fromServer = state.range(0) != 0;
    engine::Log::SetStderrEnabled(false);
    engine::Runtime runtime;
    // Nothing is read or written there: every entry is skipped.
    engine::App::Get().setDataFolder(std::filesystem::temp_directory_path() /
                                     "curbside-bench-crosspromo-unused");
    engine::App::Get().setApplicationIdentifier(kAppId);
    platform::PackageQuery::DefaultInstance().AddInstalled(kInstalled);
    const std::shared_ptr<game::CrossPromotionData> data = SkippedEntries();
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        auto* manager = engine::GameObject::Create("CrossPromotionManager")
                            ->AddComponent<CrossPromotionManager>();
        world->Tick(kFrame);  // started, idle without a data address
        manager->crossPromotionData = data;
        state.ResumeTiming();

        if (fromServer)
            manager->LoadCrossPromotionInterstitialADFromServer();
        else
            manager->LoadingCrossPromotionInterstitialADImageFromLocal();
        while (!manager->IsCrossPromotionInterstitialIsLoaded()) {
            world->Tick(kFrame);
            ++frames;
        }

        state.PauseTiming();
        world.reset();
        engine::Log::ClearCaptured();
        state.ResumeTiming();
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CrossPromotionWalkOfSkippedEntries)
    ->ArgName("fromServer")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
