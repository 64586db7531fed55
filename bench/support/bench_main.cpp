// The benches' entry point: the component types are registered first, as the app's main does.
#include <benchmark/benchmark.h>

#include "engine/register_types.h"
#ifdef CURBSIDE_WITH_GAME
#include "game/register_types.h"
#endif

int main(int argc, char** argv) {
    engine::RegisterTypes();
#ifdef CURBSIDE_WITH_GAME
    game::RegisterTypes();
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
