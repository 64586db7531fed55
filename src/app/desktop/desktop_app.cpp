/*
 * Runs the game in an SDL window with an OpenGL context. RunDesktop opens the window, then loops:
 * HandleEvents feeds HostInput, HostInput::Frame steps the game, and Present draws and swaps. Open
 * and OpenView share Start; a null HostInput makes the window a view, which keeps its hands off
 * input, sound, haptics and links and draws the world it is given. HandleEvents also measures the
 * window into State, and the drawing and screenshot methods use that size, so it comes first in
 * each frame. Teardown order matters: device backends, then the GL objects and window, then SDL.
 */
#include "app/desktop/desktop_app.h"

#include <SDL.h>
#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/desktop/link_opener.h"
#include "app/desktop/sdl_audio_backend.h"
#include "app/desktop/sdl_haptics_backend.h"
#include "app/frame_clock.h"
#include "app/host_input.h"
#include "app/render/ad_overlay.h"
#include "app/render/gl.h"
#include "app/render/picture_file.h"
#include "app/render/scene_renderer.h"
#include "app/render/ui_renderer.h"
#include "engine/app.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/headless_audio_backend.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "platform/haptics.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;
// Taken during static initialisation, as near the process start as the program can see.
const Clock::time_point kProcessStart = Clock::now();

// The step of a run with --frames: 600 frames are 10 s of game time, however long they take to
// draw.
constexpr double kFixedDt = 1.0 / 60.0;
constexpr long kLargestWindow = 16384;  // pixels a side

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Returns a number from 1 to most, or ends the program with status 2, so callers need no error
// path. Keeping most within int is what makes the callers' casts lossless.
long ParseCount(const char* text, const char* option, long most) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a stale value would reject good input.
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    // "540" passes. An empty text leaves end at the start, "540px" stops at the p, and a number
    // too big for long sets errno.
    if (end == text || *end || errno || n <= 0 || n > most) {
        std::fprintf(stderr, "%s needs a whole number from 1 to %ld, not '%s'\n", option, most,
                     text);
        std::exit(2);
    }
    return n;
}

// The window and its GL context: desktop GL 3.3 core where it exists, else OpenGL ES 3.0.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    bool Open(const DesktopOptions& o) {
        const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                             (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        const struct {
            int profile, major, minor;
        } tries[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
        for (const auto& t : tries) {
            // SDL reads these attributes when it creates the window, so they are set first and
            // each profile gets a window of its own.
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, t.profile);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, t.major);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, t.minor);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            window = SDL_CreateWindow("Curbside", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      o.width, o.height, flags);
            if (window && (context = SDL_GL_CreateContext(window))) return true;
            // The window made for the failed profile goes before the next try; clearing the
            // pointer keeps the destructor from destroying it again.
            if (window) SDL_DestroyWindow(window);
            window = nullptr;
        }
        return false;
    }
    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }
};

bool WriteScreenshot(const std::string& file, int width, int height) {
    std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    std::vector<uint8_t> pixels(rows.size());
    const size_t stride = static_cast<size_t>(width) * 4;
    // With height 3, output row 0 comes from read row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < height; ++y) {  // GL reads bottom-up; PNG rows go top-down
        std::copy_n(rows.data() + stride * static_cast<size_t>(height - 1 - y), stride,
                    pixels.data() + stride * static_cast<size_t>(y));
    }
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;  // the window is opaque whatever alpha the blending left
    if (!WritePng(file, {width, height, std::move(pixels)})) {
        engine::Log::Error("Cannot write the screenshot " + file);
        return false;
    }
    engine::Log::Info("Screenshot written to " + file);
    return true;
}

// SDL falls back to an off-screen driver when there is no display; a window there is seen by
// no one, so it counts as no display unless that driver was asked for by name.
bool OnScreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // A variable that is set but empty names no driver, so the check on the current driver still
    // applies.
    if (asked && *asked) return true;
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

// The value callback runs only in the branches that need one, so --fullscreen does not swallow the
// next argument. An unknown option leaves all fields untouched for the caller to try elsewhere.
bool DesktopOptions::Parse(std::string_view arg, const std::function<const char*()>& value) {
    if (arg == "--width")
        width = static_cast<int>(ParseCount(value(), "--width", kLargestWindow));
    else if (arg == "--height")
        height = static_cast<int>(ParseCount(value(), "--height", kLargestWindow));
    else if (arg == "--fullscreen")
        fullscreen = true;
    else if (arg == "--frames")
        frames = ParseCount(value(), "--frames", 1L << 30);
    else if (arg == "--screenshot")
        screenshot = value();
    else
        return false;
    return true;
}

const char* DesktopOptions::Usage() {
    // The default size quoted here repeats the initialisers in DesktopOptions; change both
    // together.
    return "  window options (without --headless):\n"
           "  --width W, --height H  the window's size in pixels (default 540x960, portrait)\n"
           "  --fullscreen        fills the screen\n"
           "  --frames N          plays N frames of 1/60 s, then quits\n"
           "  --screenshot FILE   with --frames: writes the last frame as a PNG\n";
}

// Member order matters: the window is declared before the renderers, so it is destroyed after them
// and the GL context still exists while they go.
struct DesktopWindow::State {
    HostInput* input;       // null for a view
    engine::World* played;  // the input's world; null for a view
    Window window;
    SceneRenderer scene;
    UiRenderer ui;
    int width = 0, height = 0;
    glm::vec2 toPixels{1.f};  // window coordinates to drawable pixels (high-density screens)

    // Both pointers are set or null together, which is why other methods test played alone to
    // recognise a view.
    explicit State(HostInput* i) : input(i), played(i ? &i->world() : nullptr) {}
    // Keeps the screen size that the UI lays out for, and the pointer scale, up to date.
    void Measure() {
        int ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(window.window, &width, &height);
        SDL_GetWindowSize(window.window, &ww, &wh);
        if (input)
            input->ScreenSize(width, height);
        else
            engine::App::Get().setScreenSize(width, height);
        // A 540x960 window with a 1080x1920 drawable gives a factor of 2 on each axis. A side
        // reported as 0 keeps the factor at 1 instead of dividing by zero.
        toPixels = {ww > 0 ? static_cast<float>(width) / static_cast<float>(ww) : 1.f,
                    wh > 0 ? static_cast<float>(height) / static_cast<float>(wh) : 1.f};
    }
};

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const DesktopOptions& options,
                                                   HostInput& input) {
    return Start(options, &input);
}

std::unique_ptr<DesktopWindow> DesktopWindow::OpenView(const DesktopOptions& options) {
    return Start(options, nullptr);
}

std::unique_ptr<DesktopWindow> DesktopWindow::Start(const DesktopOptions& options,
                                                    HostInput* input) {
    engine::World* played = input ? &input->world() : nullptr;
    // A view's script goes on without it, so its line says that instead of what to do.
    auto refuse = [played](const std::string& why, const char* advice = nullptr) {
        if (!played) advice = "the script runs headless";
        std::fprintf(stderr, "curbside: %s%s%s\n", why.c_str(), advice ? "; " : "",
                     advice ? advice : "");
    };
    const bool started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    // The driver is looked at only once SDL has started; the message then tells the two failures
    // apart.
    if (!started || !OnScreen()) {
        refuse(std::string("no display to open a window on (") +
                   (started ? "only an off-screen video driver" : SDL_GetError()) + ")",
               "run with --headless, or under a virtual display (xvfb-run curbside)");
        if (started) SDL_Quit();
        return nullptr;
    }
    auto state = std::make_unique<State>(input);
    std::string fatal;
    if (!state->window.Open(options))
        fatal = std::string("cannot open an OpenGL 3.3 or ES 3.0 window: ") + SDL_GetError();
    else if (!state->scene.Init() ||
             !state->ui.Init(engine::Resources::AssetPath("Fonts/DejaVuSans.ttf").string()))
        fatal = "the renderer's shaders do not build (see the log)";
    if (!fatal.empty()) {
        refuse(fatal);
        // The window and context are freed through SDL, so they must go before SDL_Quit.
        state.reset();
        SDL_Quit();
        return nullptr;
    }
    // Asks the swap to wait for the display's refresh; the loop in RunDesktop has no other pacing.
    SDL_GL_SetSwapInterval(1);
    engine::Log::Info(std::string("Desktop window on ") + SDL_GetCurrentVideoDriver() +
                      ", renderer " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
                      ", " + reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    // Installed only after the window and renderers are up, so the failure paths above have no
    // backend to undo.
    if (played) {
        played->GetSystem<engine::AudioSystem>().SetBackend(std::make_unique<SdlAudioBackend>());
        platform::Haptics::SetBackend(std::make_unique<SdlHapticsBackend>());
        engine::App::Get().setLinkOpener([](const std::string& url) { LinkOpener::Open(url); });
    }
    // Gives the first draw a size, even if it happens before any call to HandleEvents.
    state->Measure();
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(state)));
}

DesktopWindow::DesktopWindow(std::unique_ptr<State> state) : s_(std::move(state)) {}

DesktopWindow::~DesktopWindow() {
    // The device backends go before SDL does.
    if (s_->played) {
        // The world lives on after the window, so it needs a backend that does not depend on SDL.
        s_->played->GetSystem<engine::AudioSystem>().SetBackend(
            std::make_unique<engine::HeadlessAudioBackend>());
        platform::Haptics::SetBackend(nullptr);
        engine::App::Get().setLinkOpener(nullptr);
    }
    // Done by hand because members are destroyed after this body, which would be after SDL_Quit.
    s_.reset();
    SDL_Quit();
}

bool DesktopWindow::HandleEvents() {
    // The events below are scaled with the size measured here; a resize waiting among them counts
    // from the next call.
    s_->Measure();
    if (!s_->played) {
        bool open = true;
        SDL_Event e;
        // The queue is emptied even after a quit event, and open stays false once one was seen.
        while (SDL_PollEvent(&e))
            open = open && e.type != SDL_QUIT;
        return open;
    }
    HostInput& input = *s_->input;
    const glm::vec2 screen(s_->width, s_->height);
    const glm::vec2 toPixels = s_->toPixels;
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                // The break leaves the switch, not the loop, so events queued behind the quit are
                // still delivered.
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) input.Focus(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.Focus(false);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // SDL also reports touches as mouse events under this id. The finger cases below
                // handle them, so letting these through would press twice for one tap.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                const glm::vec2 p = glm::vec2(e.button.x, e.button.y) * toPixels;
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    input.PointerPress(0, p);
                else
                    input.PointerRelease(0, p);
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    input.PointerMove(0, glm::vec2(e.motion.x, e.motion.y) * toPixels);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const int id = input.FingerId(e.tfinger.fingerId);
                // Finger positions are fractions of the window, so they scale by the drawable
                // size, not by toPixels: (0.5, 0.25) on 1080x1920 is (540, 480).
                const glm::vec2 p = glm::vec2(e.tfinger.x, e.tfinger.y) * screen;
                if (e.type == SDL_FINGERDOWN) input.PointerPress(id, p);
                if (e.type == SDL_FINGERMOTION) input.PointerMove(id, p);
                if (e.type == SDL_FINGERUP) {
                    input.PointerRelease(id, p);
                    // Forgotten only after the release, which still needs the finger's pointer id.
                    input.ForgetFinger(e.tfinger.fingerId);
                }
                break;
            }
            default:
                break;
        }
    }
    return open;
}

void DesktopWindow::Draw(engine::World& world) {
    const int w = s_->width, h = s_->height;
    s_->scene.Draw(world, w, h);
    s_->ui.Begin(w, h);
    s_->ui.DrawWidgets(world);
    // Added after the widgets and before the flush, so ads lie over the game's own UI.
    AdOverlay::Draw(s_->ui, glm::vec2(w, h));
    s_->ui.Flush();
}

// Needs a window made by Open, since a view has no played world to draw.
void DesktopWindow::Present() {
    Draw(*s_->played);
    SDL_GL_SwapWindow(s_->window.window);
}

bool DesktopWindow::Screenshot(const std::string& file) {
    return Screenshot(*s_->played, file);
}

// The frame is drawn even when the events held a close; the caller learns of it from the result.
bool DesktopWindow::Show(engine::World& world) {
    const bool open = HandleEvents();
    Draw(world);
    SDL_GL_SwapWindow(s_->window.window);
    return open;
}

bool DesktopWindow::Screenshot(engine::World& world, const std::string& file) {
    // What a swap leaves in the back buffer is undefined: draw the frame again to read it.
    Draw(world);
    return WriteScreenshot(file, s_->width, s_->height);
}

int RunDesktop(const DesktopOptions& options, HostInput& input) {
    std::unique_ptr<DesktopWindow> window = DesktopWindow::Open(options, input);
    if (!window) return 1;
    Clock::time_point last = Clock::now();
    const Clock::time_point loopStart = last;
    double firstFrameMs = -1.0;
    long frame = 0;
    while (window->HandleEvents()) {
        const Clock::time_point now = Clock::now();
        // Real time is capped: after a stall of 0.25 s the game advances 0.1 s and the rest is
        // dropped.
        const double dt =
            options.frames > 0 ? kFixedDt : std::min(Seconds(now - last), kLongestFrame);
        last = now;
        input.Frame(dt);
        window->Present();
        ++frame;
        // Counts from static initialisation to the end of the first Present, so loading is
        // included. It stays at -1 if the window closes before a frame.
        if (firstFrameMs < 0) firstFrameMs = Seconds(Clock::now() - kProcessStart) * 1000.0;
        // The frame was already counted, so --frames 1 plays one frame. The picture must be taken
        // here, while the window is still open.
        if (options.frames > 0 && frame >= options.frames) {
            if (!options.screenshot.empty()) window->Screenshot(options.screenshot);
            break;
        }
    }
    const double loopSeconds = Seconds(Clock::now() - loopStart);
    std::printf(
        "Desktop: %ld frames in %.2f s (%.1f fps); first frame %.0f ms after start; peak memory "
        "%.0f MB\n",
        frame, loopSeconds, loopSeconds > 0 ? static_cast<double>(frame) / loopSeconds : 0.0,
        firstFrameMs, PeakMegabytes());
    // Closed before the error count is read, so errors logged during teardown still count.
    window.reset();
    // An error in the log makes the status 1 even when the window opened and the run reached its
    // end.
    return engine::Log::ErrorCount() ? 1 : 0;
}

}  // namespace app
