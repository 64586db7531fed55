// curbside_content_check [--assets DIR]: checks every shipped level, car and traffic template and
// prints one line per fault; exits 1 when there is any.

#include <cstdio>
#include <string_view>

#include "content_check/content_check.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/register_types.h"
#include "game/register_types.h"

int main(int argc, char** argv) {
    engine::RegisterTypes();
    game::RegisterTypes();
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--assets" && i + 1 < argc) {
            engine::App::Get().setAssetsFolder(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: curbside_content_check [--assets DIR]\n");
            return 2;
        }
    }
    engine::Log::SetStderrEnabled(false);
    content::ContentCheck check;
    const std::vector<content::Fault> faults = check.CheckAll();
    for (const content::Fault& f : faults)
        std::printf("%s\n", content::Format(f).c_str());
    std::printf("content check: %d levels, %d cars, %d traffic templates, %zu faults\n",
                check.levelsChecked(), check.carsChecked(), check.trafficChecked(), faults.size());
    return faults.empty() ? 0 : 1;
}
