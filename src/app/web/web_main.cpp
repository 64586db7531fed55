// The browser host: the game in a page's canvas through WebGL 2, its touches and mouse as
// fingers, sound through Web Audio, the data folder on IndexedDB. The browser owns the loop:
// every animation frame runs one World::Tick and draws it.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/app_session.h"
#include "app/frame_clock.h"
#include "app/game_state_json.h"
#include "app/host_input.h"
#include "app/render/ad_overlay.h"
#include "app/render/gl.h"
#include "app/render/scene_renderer.h"
#include "app/render/ui_renderer.h"
#include "app/replay.h"
#include "app/web/web_audio_backend.h"
#include "app/web/web_data_folder.h"
#include "app/web/web_haptics_backend.h"
#include "engine/app.h"
#include "engine/audio/audio_system.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/register_types.h"
#include "engine/resources.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "game/register_types.h"
#include "platform/haptics.h"

namespace app {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kDataFolder = "/data";
constexpr const char* kAssetsFolder = "/assets";            // the preloaded content package
constexpr const char* kRecording = "/tmp/recording.jsonl";  // with ?record in the page's address

// clang-format off
EM_JS(void, curbside_page_failed, (const char* why), {
    if (Module.showFailure) Module.showFailure(UTF8ToString(why));
});

EM_JS(void, curbside_page_started, (), {
    if (Module.onGameStarted) Module.onGameStarted();
});

EM_JS(void, curbside_open_link, (const char* url),
      { window.open(UTF8ToString(url), '_blank', 'noopener'); });

// The bundled remote configuration beside the page, as an address the fetch can use.
EM_JS(char*, curbside_remote_config_url, (),
      { return stringToNewUTF8(new URL('remote_config.json', location.href).href); });

EM_JS(bool, curbside_page_records, (),
      { return new URLSearchParams(location.search).has('record'); });

// pagehide has no html5.h callback.
EM_JS(void, curbside_watch_pagehide, (),
      { window.addEventListener('pagehide', () => _curbside_page_hidden()); });
// clang-format on

struct Host {
    std::unique_ptr<AppSession> session;
    std::unique_ptr<HostInput> input;
    std::unique_ptr<ReplayRecorder> recorder;
    std::unique_ptr<WebDataFolder> data;
    SceneRenderer scene;
    UiRenderer ui;
    int width = 0, height = 0;  // the canvas's drawing buffer
    double cssWidth = 1, cssHeight = 1;
    double lastFrame = -1;  // ms, from the page's clock
    bool started = false;
    bool focused = true;

    engine::World& world() { return session->world(); }

    // The drawing buffer follows the canvas's laid-out size at the device pixel ratio, so the
    // picture is sharp and resizes and rotations need no event of their own.
    void Measure() {
        emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
        const double ratio = emscripten_get_device_pixel_ratio();
        const int w = std::max(1, static_cast<int>(cssWidth * ratio + 0.5));
        const int h = std::max(1, static_cast<int>(cssHeight * ratio + 0.5));
        if (w != width || h != height) {
            emscripten_set_canvas_element_size(kCanvas, w, h);
            width = w;
            height = h;
        }
        input->ScreenSize(width, height);
    }
    glm::vec2 ToPixels(double x, double y) const {
        return {static_cast<float>(x * width / std::max(cssWidth, 1.0)),
                static_cast<float>(y * height / std::max(cssHeight, 1.0))};
    }
    glm::vec2 screen() const { return {static_cast<float>(width), static_cast<float>(height)}; }

    void Focus(bool focus) {
        if (!started || focus == focused) return;
        focused = focus;
        input->Focus(focus);  // the stored settings save on focus loss
        if (!focus) data->Flush();
    }
};

Host& TheHost() {
    static Host host;
    return host;
}

void Frame() {
    Host& h = TheHost();
    const double now = emscripten_get_now();
    const double dt =
        h.lastFrame < 0 ? 1.0 / 60.0 : std::min((now - h.lastFrame) / 1000.0, kLongestFrame);
    h.lastFrame = now;
    h.Measure();
    engine::World& world = h.world();
    h.input->Frame(dt);
    h.scene.Draw(world, h.width, h.height);
    h.ui.Begin(h.width, h.height);
    h.ui.DrawWidgets(world);
    AdOverlay::Draw(h.ui, h.screen());
    h.ui.Flush();
    h.data->Watch(now / 1000.0);
    if (!h.started) {
        h.started = true;
        curbside_page_started();
    }
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    Host& h = TheHost();
    if (!h.session) return EM_TRUE;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const int id = h.input->FingerId(t.identifier);
        const glm::vec2 p = h.ToPixels(t.targetX, t.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            h.input->PointerPress(id, p);
        } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            h.input->PointerMove(id, p);
        } else {  // end or cancel: the finger is gone either way
            h.input->PointerRelease(id, p);
            h.input->ForgetFinger(t.identifier);
        }
    }
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    Host& h = TheHost();
    if (!h.session || e->button != 0) return EM_FALSE;
    const glm::vec2 p = h.ToPixels(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) h.input->PointerPress(0, p);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) h.input->PointerMove(0, p);
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) h.input->PointerRelease(0, p);
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    TheHost().Focus(!e->hidden);
    return EM_FALSE;
}

bool OpenCanvas() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_TRUE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(kCanvas, &attrs);
    if (context <= 0) return false;
    return emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS;
}

void Start() {
    Host& h = TheHost();
    h.data = std::make_unique<WebDataFolder>(kDataFolder);  // as loaded
    AppSession::Settings settings;
    settings.dataDir = kDataFolder;
    settings.assetsDir = kAssetsFolder;
    char* remote = curbside_remote_config_url();
    settings.remoteConfigSource = remote;
    std::free(remote);
    h.session = std::make_unique<AppSession>(std::move(settings));
    h.input = std::make_unique<HostInput>(*h.session);
    if (curbside_page_records()) {
        std::string error;
        h.recorder = ReplayRecorder::Start(kRecording, *h.session, "browser", error);
        if (h.recorder)
            h.input->SetRecorder(h.recorder.get());
        else
            engine::Log::Error("No recording: " + error);
    }
    if (!OpenCanvas()) {
        curbside_page_failed("This browser cannot draw the game: it has no WebGL 2.");
        return;
    }
    if (!h.scene.Init() ||
        !h.ui.Init(engine::Resources::AssetPath("Fonts/DejaVuSans.ttf").string())) {
        curbside_page_failed("The game's shaders do not build in this browser (see the console).");
        return;
    }
    engine::Log::Info(std::string("Browser canvas: renderer ") +
                      reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
                      reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    h.Measure();
    if (!h.session->Open()) {
        curbside_page_failed("The game's content cannot be read (see the console).");
        return;
    }
    // A page can be closed at any moment, and its copy to IndexedDB only starts once a change is
    // in the folder: the stored settings are written at the frame after a change (writing to
    // the page's memory costs nothing; the folder's watch spaces the copies).
    engine::Prefs::Store().SetSaveDelay(0);
    h.world().GetSystem<engine::AudioSystem>().SetBackend(std::make_unique<WebAudioBackend>());
    platform::Haptics::SetBackend(std::make_unique<WebHapticsBackend>());
    engine::App::Get().setLinkOpener(
        [](const std::string& url) { curbside_open_link(url.c_str()); });

    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
    // Moves and the release anywhere on the page, so a drag that leaves the canvas still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    curbside_watch_pagehide();
    emscripten_set_main_loop(Frame, 0, EM_FALSE);
}

}  // namespace
}  // namespace app

// The game state as the script driver's `state` prints it, for window.curbside.state().
extern "C" EMSCRIPTEN_KEEPALIVE const char* curbside_state() {
    static std::string text;
    app::Host& h = app::TheHost();
    text = h.session && h.session->isOpen()
               ? app::GameStateJson::Text(app::GameStateJson::Capture(*h.session))
               : std::string("null");
    return text.c_str();
}

namespace app {
namespace {

// A rectangle of screen pixels in the page's CSS pixels, from the canvas's corner.
nlohmann::json CssRect(const engine::Rect& r) {
    const Host& h = TheHost();
    const double sx = h.cssWidth / std::max(h.width, 1), sy = h.cssHeight / std::max(h.height, 1);
    return {{"x", r.min.x * sx},
            {"y", r.min.y * sy},
            {"width", r.width() * sx},
            {"height", r.height() * sy}};
}

}  // namespace
}  // namespace app

// Where a player finds things on the canvas, for tests and tools: the screen rectangle of the
// active object at `path` (null when there is none), and the simulated ads' controls.
extern "C" EMSCRIPTEN_KEEPALIVE const char* curbside_find(const char* path) {
    static std::string text;
    app::Host& h = app::TheHost();
    engine::GameObject* object =
        h.session && h.session->isOpen() ? h.world().Find(path, false) : nullptr;
    auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
    text = rect ? app::CssRect(rect->ScreenRect()).dump() : "null";
    return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* curbside_ad_controls() {
    static std::string text;
    const app::AdOverlay::Layout l = app::AdOverlay::LayoutFor(app::TheHost().screen());
    text = nlohmann::json{{"covering", app::AdOverlay::Covering()},
                          {"close", app::CssRect(l.close)},
                          {"accept", app::CssRect(l.accept)},
                          {"deny", app::CssRect(l.deny)}}
               .dump();
    return text.c_str();
}

// The recording so far (with ?record in the page's address; "" without), for
// window.curbside.recording() and its download. It ends with the state's hash as it stands
// between two frames, as a closed app's recording does, so a replay checks its end too.
extern "C" EMSCRIPTEN_KEEPALIVE const char* curbside_recording() {
    static std::string text;
    app::Host& h = app::TheHost();
    std::ifstream in(app::kRecording, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!text.empty() && h.recorder && h.session->isOpen()) {
        text += app::ReplayRecorder::Line(h.input->frame(),
                                          {{"end", app::GameStateJson::GameHash(h.world())}});
    }
    return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void curbside_page_hidden() {
    app::TheHost().Focus(false);
}

int main() {
    engine::RegisterTypes();
    game::RegisterTypes();
    app::WebDataFolder::Mount(app::kDataFolder, app::Start);
    return 0;
}
