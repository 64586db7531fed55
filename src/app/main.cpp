// Curbside's entry point: the command line chooses the script driver, the autoplay bot, a replay
// or a plain run from the splash scene.

#include <cstdio>
#include <string>

#include "app/app_options.h"
#include "app/app_session.h"
#include "app/autoplay_bot.h"
#include "app/desktop/desktop_app.h"
#include "app/host_input.h"
#include "app/replay.h"
#include "app/script_driver.h"
#include "engine/log.h"
#include "engine/register_types.h"
#include "engine/world.h"
#include "game/register_types.h"

int main(int argc, char** argv) {
    // Both registrations come before the choice of mode, so every path below runs with the
    // engine's and the game's types registered.
    engine::RegisterTypes();
    game::RegisterTypes();
    app::AppOptions options;
    app::DesktopOptions desktop;
    std::string error;
    // Fills `desktop` while ParseCommandLine runs, which keeps the window's options out of
    // AppOptions.
    auto desktopOption = [&](std::string_view arg, const std::function<const char*()>& value) {
        return desktop.Parse(arg, value);
    };
    if (!app::ParseCommandLine(argc, argv, options, error, desktopOption)) {
        std::fprintf(stderr, "%s\n%s%s", error.c_str(), app::UsageText(),
                     app::DesktopOptions::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(app::UsageText(), stdout);
        std::fputs(app::DesktopOptions::Usage(), stdout);
        return 0;
    }
    // The order of these tests is the precedence: a replay wins over a script, a script over
    // autoplay, and autoplay over the difficulty run.
    if (!options.replay.empty()) {
        if (options.headless) return app::RunReplay(options);
        return app::RunReplay(options, [&desktop](int width, int height) {
            // Works on a copy, so the size passed to the callback replaces the one from the
            // command line for this view alone.
            app::DesktopOptions shown = desktop;
            shown.width = width;
            shown.height = height;
            return std::unique_ptr<app::FrameView>(app::DesktopWindow::OpenView(shown));
        });
    }
    if (options.script) {
        if (desktop.frames > 0 || !desktop.screenshot.empty()) {
            std::fprintf(stderr,
                         "--frames and --screenshot are for a run without a script; a script "
                         "steps frames itself and writes pictures with `screenshot FILE`\n");
            return 2;
        }
        if (options.headless) return app::RunScript(options);
        return app::RunScript(options,
                              [&desktop] { return app::DesktopWindow::OpenView(desktop); });
    }
    if (options.autoplayLevels) return app::RunAutoplay(options);
    if (options.difficultyPlayers) return app::RunDifficulty(options);
    // HostInput keeps a reference to the session, so the session is declared first and therefore
    // destroyed after it.
    app::AppSession session(app::AppSession::FromOptions(options));
    app::HostInput input(session);
    std::unique_ptr<app::ReplayRecorder> recorder;
    // Recording starts before the session opens and is finished before it closes, in both the
    // window and the headless run. Exit code 2 stands for bad options or a recording that can't
    // start, 1 for a session that fails to open.
    if (!app::StartRecording(options, options.headless ? "headless" : "window", input, recorder))
        return 2;
    if (!session.Open()) return 1;
    if (!options.headless) {
        const int result = app::RunDesktop(desktop, input);
        app::FinishRecording(input, recorder.get());
        session.Close();
        return result;
    }

    // --headless alone: a plain run for --seconds.
    const long frames = static_cast<long>(options.seconds / options.frameTime);
    // The cast drops a partial frame: 1 second at 0.3 seconds a frame gives 3 frames.
    input.Step(frames);
    app::FinishRecording(input, recorder.get());
    std::printf("Ran %ld frames (%.1f s); active scene: %s\n", frames, session.world().time(),
                session.world().activeScene().name().c_str());
    session.Close();
    // A run that reached its end still fails if anything was logged as an error, so a calling
    // script can rely on the exit code.
    return engine::Log::ErrorCount() ? 1 : 0;
}
