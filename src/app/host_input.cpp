/*
 * Takes what a host feeds the game and passes it on to the world, the UI system, the app or the ad
 * network. While a recorder is set, the same calls also leave JSON entries stamped with frame_,
 * the number of frames finished so far. Apply goes the other way: it checks an entry's shape and,
 * for nearly every kind, calls the method that live input uses, so a replay follows the same path.
 * Order matters throughout, since an entry has to come before whatever depends on it when it is
 * played back.
 */
#include "app/host_input.h"

#include <array>
#include <utility>

#include "app/app_session.h"
#include "app/game_state_json.h"
#include "app/replay.h"
#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "platform/ad_network.h"

namespace app {
namespace {

using Json = nlohmann::json;
using Phase = engine::PointerEvent::Phase;

// Used in both directions: TouchWidget turns a phase into its name, Apply turns the name back. The
// literals that PointerPress, PointerMove and PointerRelease pass to Pointer must match these
// names, or Apply rejects the entries.
constexpr std::array<std::pair<Phase, const char*>, 3> kPhases = {
    {{Phase::Press, "press"}, {Phase::Move, "move"}, {Phase::Release, "release"}}};
// AnswerAd writes these names and AdAnswerNamed reads them, so changing one makes existing
// recordings that hold it fail in Apply.
constexpr std::array<std::pair<HostInput::AdAnswer, const char*>, 4> kAdAnswers = {
    {{HostInput::AdAnswer::Close, "close"},
     {HostInput::AdAnswer::Reward, "reward"},
     {HostInput::AdAnswer::Click, "click"},
     {HostInput::AdAnswer::Fail, "fail"}}};

template <class Table, class Key>
const char* NameOf(const Table& table, Key key) {
    for (const auto& [k, name] : table) {
        if (k == key) return name;
    }
    return "";
}

// Leaves `key` as it was when nothing matches. The type is tested first because get<std::string>()
// throws on any other JSON type.
template <class Table, class Key>
bool FromName(const Table& table, const Json& name, Key& key) {
    if (!name.is_string()) return false;
    for (const auto& [k, n] : table) {
        if (name.get<std::string>() == n) {
            key = k;
            return true;
        }
    }
    return false;
}

// Tests all three members before writing to `id` or `p`, so a bad entry changes neither. Whole
// numbers pass for x and y, but an id of 1.0 is refused because it is stored as a float.
bool ReadPoint(const Json& entry, int& id, glm::vec2& p) {
    const auto x = entry.find("x"), y = entry.find("y"), i = entry.find("id");
    if (x == entry.end() || y == entry.end() || i == entry.end() || !x->is_number() ||
        !y->is_number() || !i->is_number_integer()) {
        return false;
    }
    id = i->get<int>();
    p = {x->get<float>(), y->get<float>()};
    return true;
}

}  // namespace

std::optional<HostInput::AdAnswer> HostInput::AdAnswerNamed(std::string_view name) {
    for (const auto& [answer, n] : kAdAnswers) {
        if (name == n) return answer;
    }
    return std::nullopt;
}

HostInput::~HostInput() {
    // The tap registered with engine::Http points at tap_, a member of this object, so it must be
    // gone before the object is. Without a recorder there is nothing to clear, as
    // SetRecorder(nullptr) has already done it.
    if (recorder_) engine::Http::SetTap(nullptr);
}

void HostInput::SetRecorder(ReplayRecorder* recorder) {
    recorder_ = recorder;
    // Starts from the size the recorder holds for its start, so a "screen" entry is written only
    // once the app's size differs from that.
    if (recorder_) recordedScreen_ = recorder_->startScreen();
    engine::Http::SetTap(recorder_ ? &tap_ : nullptr);
}

void HostInput::CompletionTap::Delivered(std::string_view what,
                                         const engine::HttpResponse& response) {
    // Frame raises frame_ only after the tick, so a completion delivered during the tick carries
    // the number of the frame being run.
    input->Record(CompletionEntry(what, response));
}

engine::World& HostInput::world() {
    return session_.world();
}

// The screen size goes first, because positions in the entry are pixels of that screen. Callers
// build the JSON before this test, so costly values need a test of their own, as in Checkpoint.
void HostInput::Record(Json entry) {
    if (!recorder_) return;
    NoteScreenSize();
    recorder_->Write(frame_, std::move(entry));
}

void HostInput::NoteScreenSize() {
    const engine::App& app = engine::App::Get();
    const glm::ivec2 now(app.screenWidth(), app.screenHeight());
    if (!recorder_ || now == recordedScreen_) return;
    recordedScreen_ = now;
    // Calls Write directly, since Record would come back here. The inner {now.x, now.y} starts
    // with a number and so becomes a JSON array, while the outer pair starts with a string and
    // becomes an object member: {"screen": [1280, 720]}.
    recorder_->Write(frame_, {{"screen", {now.x, now.y}}});
}

// A changed size is noted before the tick, so that a replay sets it before it runs the same frame.
void HostInput::Frame(double dt) {
    if (recorder_) NoteScreenSize();
    world().Tick(dt);
    // The frame's time after it, so the HTTP completions it delivered (kept as they came) come
    // first: a replay hands them to the queue before it plays the frame. Frames of the
    // recording's own frame time go without a line.
    if (recorder_ && dt != recorder_->frameTime()) recorder_->Write(frame_, {{"dt", dt}});
    ++frame_;
    // Counted after the increment: when the 300th frame ends, frame_ goes from 299 to 300 and the
    // hash is stamped 300, the number that input for the following frame will also carry.
    if (recorder_ && frame_ % kCheckpointEvery == 0) Checkpoint();
}

void HostInput::Step(long frames) {
    for (long i = 0; i < frames; ++i)
        Frame(session_.frameTime());
}

// Only records; the three callers do the routing afterwards.
void HostInput::Pointer(std::string_view phase, int id, const glm::vec2& p) {
    Record({{"pointer", phase}, {"id", id}, {"x", p.x}, {"y", p.y}});
}

void HostInput::PointerPress(int id, const glm::vec2& p) {
    // Recorded before it is known whether an ad or a widget takes the press. A replay calls this
    // method again and the router decides anew from the replayed state.
    Pointer("press", id, p);
    const engine::App& app = engine::App::Get();
    pointers_.Press(world().GetSystem<engine::UISystem>(), id, p,
                    glm::vec2(app.screenWidth(), app.screenHeight()));
}

void HostInput::PointerMove(int id, const glm::vec2& p) {
    Pointer("move", id, p);
    pointers_.Move(world().GetSystem<engine::UISystem>(), id, p);
}

void HostInput::PointerRelease(int id, const glm::vec2& p) {
    Pointer("release", id, p);
    pointers_.Release(world().GetSystem<engine::UISystem>(), id, p);
}

bool HostInput::TouchWidget(engine::GameObject& widget, Touch touch, int pointerId) {
    engine::UISystem& ui = world().GetSystem<engine::UISystem>();
    // What the touch delivers is kept as the events themselves: a replay needs no widget lookup.
    if (recorder_) {
        // The watcher captures `this` and stays with the UI system, so it is set just for this
        // call and removed before returning. Each event it sees becomes one "touch" entry, which
        // Apply dispatches directly.
        ui.SetDispatchWatcher([this](const engine::PointerEvent& e) {
            Record({{"touch", NameOf(kPhases, e.phase)},
                    {"id", e.pointerId},
                    {"x", e.position.x},
                    {"y", e.position.y}});
        });
    }
    bool reached = false;
    switch (touch) {
        case Touch::Press:
            reached = ui.Press(widget, pointerId);
            break;
        case Touch::Release:
            reached = ui.Release(widget, pointerId);
            break;
        case Touch::Click:
            reached = ui.Click(widget, pointerId);
            break;
    }
    if (recorder_) ui.SetDispatchWatcher(nullptr);
    return reached;
}

void HostInput::Slide(engine::Slider& slider, float value) {
    // The object's path is the slider's only identity in the recording, so a replay needs an
    // object at the same path. Writing the entry first puts it ahead of anything recorded as a
    // result of the new value.
    Record({{"slide", slider.gameObject().path()}, {"value", value}});
    slider.setValue(value);
}

void HostInput::Focus(bool focused) {
    Record({{"focus", focused}});
    world().ApplicationFocus(focused);
}

void HostInput::ScreenSize(int width, int height) {
    // Set first, because NoteScreenSize reads the size back from the app. Setting the same size
    // again records nothing.
    engine::App::Get().setScreenSize(width, height);
    NoteScreenSize();
}

void HostInput::Reachability(bool online) {
    Record({{"net", online ? "on" : "off"}});
    // Being online is reported to the game as a local area network; no other kind of connection
    // can be expressed here or in a recording.
    engine::App::Get().setInternetReachability(
        online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
               : engine::NetworkReachability::NotReachable);
}

bool HostInput::AnswerAd(AdAnswer answer) {
    // Recorded whether or not an ad is showing, so the replay makes the same call and the network
    // decides again.
    Record({{"ad", NameOf(kAdAnswers, answer)}});
    platform::AdNetwork& network = platform::AdNetwork::Get();
    switch (answer) {
        case AdAnswer::Close:
            return network.Close();
        case AdAnswer::Reward:
            return network.WatchToEnd();
        case AdAnswer::Click:
            return network.Click();
        case AdAnswer::Fail:
            return network.FailShow();
    }
    return false;
}

bool HostInput::AnswerConsent(bool accept) {
    Record({{"consent", accept ? "accept" : "deny"}});
    return platform::AdNetwork::Get().consent().Answer(accept);
}

void HostInput::RecordCommand(std::string_view line) {
    Record({{"command", line}});
}

void HostInput::Checkpoint() {
    // Tested here as well as in Record because the argument is evaluated first: without this test,
    // every checkpoint would capture and hash the whole state even when nothing is being recorded.
    if (recorder_) Record({{"check", GameStateJson::GameHash(world())}});
}

// The first key found in the order below decides the kind, and the others are not looked at. Every
// branch validates before it acts, so a false return means nothing was delivered. True means the
// entry was delivered, not that it had an effect: the results of AnswerAd and AnswerConsent are
// dropped.
bool HostInput::Apply(const Json& entry, std::string& error) {
    int id = 0;
    glm::vec2 p(0.f);
    Phase phase = Phase::Press;
    if (const auto pointer = entry.find("pointer"); pointer != entry.end()) {
        if (!FromName(kPhases, *pointer, phase) || !ReadPoint(entry, id, p)) {
            error = "a pointer needs press, move or release with id, x and y";
            return false;
        }
        if (phase == Phase::Press) PointerPress(id, p);
        if (phase == Phase::Move) PointerMove(id, p);
        if (phase == Phase::Release) PointerRelease(id, p);
    } else if (const auto touch = entry.find("touch"); touch != entry.end()) {
        if (!FromName(kPhases, *touch, phase) || !ReadPoint(entry, id, p)) {
            error = "a touch needs press, move or release with id, x and y";
            return false;
        }
        // The entry already holds the final event, so it goes straight to Dispatch with no widget
        // to look up and no pointer routing.
        world().GetSystem<engine::UISystem>().Dispatch({phase, p, id});
    } else if (const auto slide = entry.find("slide"); slide != entry.end()) {
        const auto value = entry.find("value");
        // A path that is not a string, an unknown object and an object without a slider all end as
        // a null slider, so one test and one message cover them.
        engine::GameObject* object =
            slide->is_string() ? world().Find(slide->get<std::string>()) : nullptr;
        auto* slider = object ? object->GetComponent<engine::Slider>() : nullptr;
        if (!slider || value == entry.end() || !value->is_number()) {
            error = "no active slider at " + slide->dump() + " to slide";
            return false;
        }
        Slide(*slider, value->get<float>());
    } else if (const auto focus = entry.find("focus"); focus != entry.end()) {
        if (!focus->is_boolean()) {
            error = "focus is true or false";
            return false;
        }
        Focus(focus->get<bool>());
    } else if (const auto screen = entry.find("screen"); screen != entry.end()) {
        if (!screen->is_array() || screen->size() != 2 || !(*screen)[0].is_number_integer() ||
            !(*screen)[1].is_number_integer()) {
            error = "a screen size is [width, height] in pixels";
            return false;
        }
        ScreenSize((*screen)[0].get<int>(), (*screen)[1].get<int>());
    } else if (const auto net = entry.find("net"); net != entry.end()) {
        // Comparing a JSON value of another type with a string gives unequal, so numbers or null
        // are refused here without a type test.
        if (*net != "on" && *net != "off") {
            error = "net is on or off";
            return false;
        }
        Reachability(*net == "on");
    } else if (const auto ad = entry.find("ad"); ad != entry.end()) {
        const auto answer = ad->is_string() ? AdAnswerNamed(ad->get<std::string>()) : std::nullopt;
        if (!answer) {
            error = "an ad answer is close, reward, click or fail";
            return false;
        }
        AnswerAd(*answer);
    } else if (const auto consent = entry.find("consent"); consent != entry.end()) {
        if (*consent != "accept" && *consent != "deny") {
            error = "consent is accept or deny";
            return false;
        }
        AnswerConsent(*consent == "accept");
    } else {
        error = "not an input entry";
        return false;
    }
    return true;
}

}  // namespace app
