// Curbside's entry point. Until the desktop front-end lands this runs the game headless from the
// splash scene for a while and says so.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/world.h"

namespace {

void Usage() {
    std::puts(
        "usage: curbside [--headless] [--seconds S] [--dt SECONDS] [--seed N] [--data-dir DIR] "
        "[--assets DIR]");
}

}  // namespace

int main(int argc, char** argv) {
    double dt = 1.0 / 60.0;
    double seconds = 15.0;
    bool seeded = false;
    uint64_t seed = 0;
    engine::App& app = engine::App::Get();
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", argv[i]);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--headless") continue;
        if (a == "--dt")
            dt = std::atof(value());
        else if (a == "--seconds")
            seconds = std::atof(value());
        else if (a == "--seed")
            seed = std::strtoull(value(), nullptr, 10), seeded = true;
        else if (a == "--data-dir")
            app.setDataFolder(value());
        else if (a == "--assets")
            app.setAssetsFolder(value());
        else if (a == "--help" || a == "-h")
            return Usage(), 0;
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            Usage();
            return 2;
        }
    }
    std::puts(
        "Curbside: the desktop front-end is not built yet; running headless from the splash "
        "scene.");
    engine::Random::Default().Seed(seeded ? seed : 1);
    engine::Prefs::Open(app.dataFolder());
    engine::World world;
    if (!world.LoadBuildList() || world.buildList().empty() ||
        !world.LoadSceneNow(world.buildList().front())) {
        return 1;
    }
    const long frames = static_cast<long>(seconds / dt);
    for (long f = 0; f < frames; ++f)
        world.Tick(dt);
    std::printf("Ran %ld frames (%.1f s); active scene: %s\n", frames, world.time(),
                world.activeScene().name().c_str());
    world.Quit();
    return engine::Log::ErrorCount() ? 1 : 0;
}
