// Level 1 played through the window as a player would: mouse events into the window drive the
// car, the release stops it, focus changes reach the app, and the game's sounds reach the sound
// device; the same play on the real frame clock, recorded, replays headless to the same hash.
// Runs itself again inside a virtual display, so it never opens a window on a developer's screen.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <glm/glm.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_session.h"
#include "app/desktop/desktop_app.h"
#include "app/desktop/virtual_display.h"
#include "app/frame_clock.h"
#include "app/host_input.h"
#include "app/render/ad_overlay.h"
#include "app/replay.h"
#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/net/picture.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "platform/ad_network.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace {

constexpr const char* kChildVariable = "CURBSIDE_DESKTOP_PLAY_CHILD";

// Frames of the session's fixed frame time, or on the real clock as the window's own loop
// takes them.
class Player {
  public:
    Player(app::HostInput& input, app::DesktopWindow& window, bool realClock)
        : session_(input.session()), input_(input), window_(window), realClock_(realClock) {}

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Frames until `done` holds or `seconds` have passed on the frames' clock (a real-clock
    // window with no vsync draws far more than 60 frames a second).
    template <class Done>
    void FramesUntil(double seconds, Done done) {
        for (double t = 0; t < seconds && !done();)
            t += Frame();
    }
    bool Active(const char* path) {
        const engine::GameObject* o = session_.world().Find(path);
        return o && o->activeInHierarchy();
    }
    void Mouse(Uint32 type, const glm::vec2& at) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(at.y);
        SDL_PushEvent(&e);
    }
    // A press and a release at `at`, a frame each.
    void Click(const glm::vec2& at) {
        Mouse(SDL_MOUSEBUTTONDOWN, at);
        Frames(1);
        Mouse(SDL_MOUSEBUTTONUP, at);
        Frames(1);
    }
    void Focus(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    }

  private:
    double Frame() {
        window_.HandleEvents();
        const auto now = std::chrono::steady_clock::now();
        const double dt = realClock_ ? std::min(std::chrono::duration<double>(now - last_).count(),
                                                app::kLongestFrame)
                                     : session_.frameTime();
        last_ = now;
        input_.Frame(dt);
        window_.Present();
        return dt;
    }

    app::AppSession& session_;
    app::HostInput& input_;
    app::DesktopWindow& window_;
    bool realClock_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// With a `recording` file, played on the real clock and recorded there.
void PlayLevelOne(const std::string& recording = {}) {
    test::TempFolder folder;
    app::AppSession::Settings settings;
    settings.dataDir = folder / "data";
    app::AppSession session(settings);
    app::HostInput input(session);
    std::unique_ptr<app::ReplayRecorder> recorder;
    if (!recording.empty()) {
        std::string error;
        recorder = app::ReplayRecorder::Start(recording, session, "window", error);
        ASSERT_TRUE(recorder) << error;
        input.SetRecorder(recorder.get());
    }
    ASSERT_TRUE(session.Open());
    std::unique_ptr<app::DesktopWindow> window =
        app::DesktopWindow::Open(app::DesktopOptions{}, input);
    ASSERT_TRUE(window);
    Player player(input, *window, !recording.empty());

    // A fresh install: the consent dialogue stays up until it is answered, and the start-up
    // app-open ad that follows is closed at its close control.
    const auto centre = [&session](const char* path) {
        return session.world()
            .Find(path)
            ->GetComponent<engine::RectTransform>()
            ->ScreenRect()
            .center();
    };
    const char* slider = "ConsentDialogue/Panel/AgeSlider";
    player.FramesUntil(5, [&] { return player.Active(slider); });
    ASSERT_TRUE(player.Active(slider)) << "no consent dialogue after 5 s";
    player.Click(centre(slider));
    player.Click(centre("ConsentDialogue/Panel/ConsentButton"));
    ASSERT_FALSE(player.Active("ConsentDialogue")) << "the consent was not given";
    platform::AdNetwork& network = platform::AdNetwork::Get();
    player.FramesUntil(10, [&] { return network.shownAd(); });
    ASSERT_TRUE(network.shownAd()) << "no start-up ad";
    const glm::vec2 screen(engine::App::Get().screenWidth(), engine::App::Get().screenHeight());
    player.Click(app::AdOverlay::LayoutFor(screen).close.center());
    ASSERT_FALSE(network.shownAd());

    const char* hold = "Canvas/MainScreen/HoldArea";
    player.FramesUntil(20, [&] { return player.Active(hold); });
    ASSERT_TRUE(player.Active(hold)) << "no level after 20 s";
    player.FramesUntil(0.5, [] { return false; });
    engine::GameObject* car = session.world().FindByName("CarMount");
    ASSERT_TRUE(car);
    const glm::vec3 start = car->transform().position();

    const glm::vec2 finger =
        session.world().Find(hold)->GetComponent<engine::RectTransform>()->ScreenRect().center();
    player.Mouse(SDL_MOUSEBUTTONDOWN, finger);
    player.FramesUntil(1.5, [] { return false; });
    const glm::vec3 driven = car->transform().position();
    EXPECT_GT(glm::length(driven - start), 1.f) << "the held mouse button did not drive";

    player.Mouse(SDL_MOUSEBUTTONUP, finger);
    player.FramesUntil(1.5, [] { return false; });
    const glm::vec3 braked = car->transform().position();
    player.FramesUntil(0.5, [] { return false; });
    EXPECT_LT(glm::length(car->transform().position() - braked), 1e-3f) << "still rolling";

    player.Focus(SDL_WINDOWEVENT_FOCUS_LOST);
    player.Frames(1);
    EXPECT_FALSE(engine::App::Get().hasFocus());
    player.Focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    player.Frames(1);
    EXPECT_TRUE(engine::App::Get().hasFocus());
    // Coming back to the app may bring up an app-open ad; the player closes it.
    if (network.shownAd()) player.Click(app::AdOverlay::LayoutFor(screen).close.center());
    ASSERT_FALSE(network.shownAd());

    const auto shot = folder / "shot.png";
    ASSERT_TRUE(window->Screenshot(shot.string()));
    std::ifstream in(shot, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string error;
    const auto picture = engine::Picture::Decode(bytes.str(), error);
    ASSERT_TRUE(picture) << error;
    int red = 0;
    for (size_t i = 0; i + 3 < picture->pixels().size(); i += 4) {
        const uint8_t* p = picture->pixels().data() + i;
        red += p[0] > 150 && p[1] < 90 && p[2] < 90;
    }
    EXPECT_GT(red, 500) << "the player's car is not in the picture";
    app::FinishRecording(input, recorder.get());
    window.reset();
    session.Close();
}

// This same test program, by its /proc link, running the current test in a virtual display with
// `environment`.
desktop_test::Run RunChild(const std::string& environment) {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return desktop_test::InVirtualDisplay(
        "/proc/" + std::to_string(::getpid()) + "/exe --gtest_filter=DesktopPlay." + test,
        std::string(kChildVariable) + "=1 " + environment);
}

TEST(DesktopPlay, MouseDrivesLevelOneFocusReachesTheAppAndTheGameIsHeard) {
    if (std::getenv(kChildVariable)) return PlayLevelOne();
    if (!desktop_test::HaveVirtualDisplay()) {
        if (std::getenv("CI")) FAIL() << "xvfb-run is missing (scripts/install-deps.sh adds it)";
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    // The child is this same test program, by its /proc link. SDL's disk driver stands in for
    // the sound card: what the mixer sends it lands in a file.
    test::TempFolder folder;
    const auto sound = folder / "sound.raw";
    const desktop_test::Run run =
        RunChild("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + sound.string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;

    std::ifstream in(sound, std::ios::binary);
    std::vector<float> samples;
    float s = 0.f;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s))
        samples.push_back(s);
    size_t loud = 0;
    for (float v : samples)
        loud += std::abs(v) > 1e-3f;
    EXPECT_GT(loud, samples.size() / 20)
        << "the drive was not heard (" << samples.size() << " samples)";
}

constexpr const char* kRecordingVariable = "CURBSIDE_DESKTOP_PLAY_RECORDING";

TEST(DesktopPlay, ASessionOnTheRealClockReplaysHeadlessToTheSameHash) {
    if (std::getenv(kChildVariable)) return PlayLevelOne(std::getenv(kRecordingVariable));
    if (!desktop_test::HaveVirtualDisplay()) {
        if (std::getenv("CI")) FAIL() << "xvfb-run is missing (scripts/install-deps.sh adds it)";
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    test::TempFolder folder;
    const auto recording = folder / "window.jsonl";
    const desktop_test::Run run = RunChild(std::string(kRecordingVariable) + "='" +
                                           recording.string() + "' SDL_AUDIODRIVER=dummy");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;

    // What a window delivers: its frame times, its size, the mouse (the ad's close control
    // among its presses) and the focus.
    const std::string lines = test::ReadFile(recording);
    for (const char* kind : {"\"dt\":", "\"screen\":[540,960]", "\"pointer\":\"press\"",
                             "\"pointer\":\"release\"", "\"focus\":false", "\"end\":"}) {
        EXPECT_NE(lines.find(kind), std::string::npos) << kind << " not recorded";
    }
    const desktop_test::Run replay = desktop_test::Shell(
        "'" + std::string(CURBSIDE_EXE) + "' --headless --replay '" + recording.string() + "'");
    EXPECT_EQ(replay.status, 0) << replay.output;
    EXPECT_NE(replay.output.find("(end matches)"), std::string::npos) << replay.output;
    EXPECT_EQ(replay.output.find("MISMATCH"), std::string::npos) << replay.output;
}

}  // namespace
