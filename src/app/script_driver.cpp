/*
 * Turns lines of script text into input and queries for a running session and writes one JSON
 * answer for each command. RunScript sets up the session, view, driver and recorder; Run then
 * feeds lines to Execute, which splits them with SplitWords and lets Dispatch pick the handler.
 * Handlers act through input_ or directly on engine and platform state, and most end with Clock,
 * so the answer shows the frame and time after the action. Any failure is an exception that
 * Execute turns into an answer, so a handler can give up at any depth. The quit_ flag, set by
 * `quit` or by a closed view, ends the run between commands.
 */
#include "app/script_driver.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>

#include "app/app_options.h"
#include "app/app_session.h"
#include "app/frame_view.h"
#include "app/game_state_json.h"
#include "app/parse_number.h"
#include "app/replay.h"
#include "app/widget_lookup.h"
#include "engine/app.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/hooks.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/type_registry.h"
#include "engine/ui/hold_area.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "platform/ad_network.h"
#include "platform/remote_config_client.h"

namespace app {
namespace {

// `click` taps with a second finger, so a tap does not end a hold of the first.
constexpr int kTapFinger = 1;

using Json = nlohmann::json;

// A command that cannot be carried out; its text becomes the answer's error.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Never returns, so code after a check such as `if (!target) Fail(error);` may use the pointer
// freely.
[[noreturn]] void Fail(const std::string& message) {
    throw CommandError(message);
}

// Both bounds are inclusive; equal ones demand an exact count.
void WantArgs(const std::vector<std::string>& args, size_t min, size_t max, const char* usage) {
    if (args.size() < min || args.size() > max) Fail(std::string("usage: ") + usage);
}

// A day of game time at most: longer waits are mistakes, and their frame counts would overflow.
constexpr double MaxWaitSeconds = 86400;

double Seconds(const std::string& text, const char* what) {
    double v = 0;
    // The isfinite test is needed beside the range: NaN compares false with both bounds and would
    // slip through.
    if (!ParseNumber(text, v) || !std::isfinite(v) || v < 0 || v > MaxWaitSeconds)
        Fail(std::string(what) + " needs seconds from 0 to 86400, not '" + text + "'");
    return v;
}

// A script's argument as the operation table takes it: a whole number, a number, true or false,
// or else text.
engine::Arg ArgFromText(const std::string& text) {
    // The order of attempts decides the type: "3" becomes an int although it would also parse as a
    // float. Quotes in the script do not force text, since SplitWords has removed them from a
    // single word by now.
    int i = 0;
    if (ParseNumber(text, i)) return i;
    float f = 0;
    if (ParseNumber(text, f)) return f;
    if (text == "true") return true;
    if (text == "false") return false;
    return text;
}

// The visitor needs an overload for every alternative of Arg, or std::visit does not compile. No
// value becomes null.
Json ArgToJson(const engine::Arg& arg) {
    struct V {
        Json operator()(std::monostate) const { return nullptr; }
        Json operator()(bool b) const { return b; }
        Json operator()(int i) const { return i; }
        Json operator()(float f) const { return f; }
        Json operator()(const std::string& s) const { return s; }
    };
    return std::visit(V{}, arg);
}

// The warning lines written since `from` (what the engine said about a touch that went astray).
std::string WarningsSince(size_t from) {
    // `from` is the size of the captured log before the touch. Warnings and errors are joined with
    // "; "; the result is empty when nothing but Info lines were added.
    const auto& lines = engine::Log::Captured();
    std::string text;
    for (size_t i = from; i < lines.size(); ++i) {
        if (lines[i].level == engine::LogLevel::Info) continue;
        if (!text.empty()) text += "; ";
        text += lines[i].text;
    }
    return text;
}

// Objects whose path ends with `spec` ("Switch", "Music/Switch").
void CollectMatching(engine::GameObject& o, std::string_view spec, std::string_view name,
                     bool includeInactive, std::vector<engine::GameObject*>& out) {
    // An inactive object ends the walk for its whole subtree, because nothing below it can be
    // active in the hierarchy.
    if (!includeInactive && !o.activeInHierarchy()) return;
    // Comparing the name first means a path is built only for objects that carry the last part of
    // the spec. In a path longer than the spec, the character ahead of the ending must be a slash:
    // "Music/Switch" fits "Menu/Music/Switch" but not "Menu/MyMusic/Switch".
    if (o.name() == name) {
        const std::string path = o.path();
        if (path.size() == spec.size() || (path.size() > spec.size() && path.ends_with(spec) &&
                                           path[path.size() - spec.size() - 1] == '/')) {
            out.push_back(&o);
        }
    }
    // The walk goes on below a match too, so that Resolve sees every candidate and can tell when a
    // spec is ambiguous.
    for (const auto& child : o.children())
        CollectMatching(*child, spec, name, includeInactive, out);
}

}  // namespace

// When `tails` is given it grows in step with the words, so the same index in both belongs to the
// same word.
std::vector<std::string> SplitWords(std::string_view line, std::vector<std::string_view>* tails) {
    const auto space = [&](size_t at) {
        return std::isspace(static_cast<unsigned char>(line[at]));
    };
    std::vector<std::string> words;
    // Where the tails end: before the next " #" and the spaces ahead of it. Found once for all the
    // words before it, so a long line is split in one pass.
    size_t comment = 0, tailEnd = 0;
    size_t i = 0;
    while (true) {
        while (i < line.size() && space(i))
            ++i;
        // Only a # where a word would begin starts a comment; in "a#b" it is part of the word.
        if (i >= line.size() || line[i] == '#') break;  // a comment runs to the end
        if (tails) {
            // True for the first word, as `comment` starts at 0, and again only if scanning has
            // passed the mark found. Without a comment, find gives npos and min turns that into
            // the line's end.
            if (comment <= i) {
                comment = std::min(line.find(" #", i), line.size());
                tailEnd = comment;
                // line[i] is no space, so the trimmed end stays past it.
                while (space(tailEnd - 1))
                    --tailEnd;
            }
            // For "set k a b  # x" the tail of "a" is "a b": the cut falls before the comment and
            // both spaces ahead of it. Quotes stay in a tail, unlike in a word.
            tails->push_back(line.substr(i, tailEnd - i));
        }
        // A quote counts only as the first character of a word, so `a"b c"` gives two words, `a"b`
        // and `c"`.
        const size_t start = line[i] == '"' ? i + 1 : i;
        size_t end = start;
        if (line[i] == '"') {
            // An unclosed quote takes the rest of the line. An empty pair of quotes yields an
            // empty word, not none.
            while (end < line.size() && line[end] != '"')
                ++end;
            i = end < line.size() ? end + 1 : end;  // past the closing quote
        } else {
            while (end < line.size() && !space(end))
                ++end;
            i = end;
        }
        words.emplace_back(line.substr(start, end - start));
    }
    return words;
}

// The session, the stream and the view are kept by reference or pointer and must outlive the
// driver.
ScriptDriver::ScriptDriver(AppSession& session, std::ostream& out, FrameView* view)
    : session_(session), input_(session), out_(out), view_(view) {}

// Names are not checked for duplicates: Dispatch tries the built-in commands first, then these in
// the order added, so the first match wins.
void ScriptDriver::AddCommand(std::string name, CommandHandler handler) {
    extraCommands_.emplace_back(std::move(name), std::move(handler));
}

// The first tail runs from the first argument to the end, so the recorded text keeps quotes and
// inner spacing and can be split into the same arguments again.
void ScriptDriver::RecordCommand(const Command& c) {
    input_.RecordCommand(c.args.empty() ? c.name : c.name + " " + std::string(c.tails[0]));
}

int ScriptDriver::Run(std::istream& in) {
    if (!session_.isOpen() && !session_.Open()) {
        out_ << GameStateJson::Text(
                    {{"line", 0}, {"ok", false}, {"error", "the app could not start"}})
             << std::endl;
        return 1;
    }
    std::string line;
    int number = 0;
    // The flag is tested before reading, so the line after `quit` stays in the stream. Blank and
    // comment lines count too, which keeps the numbers equal to those of the script.
    while (!quit_ && std::getline(in, line))
        Execute(line, ++number);
    return failures_ ? 1 : 0;
}

bool ScriptDriver::Execute(std::string_view line, int lineNumber) {
    Command c;
    c.line = lineNumber;
    std::vector<std::string_view> tails;
    std::vector<std::string> words = SplitWords(line, &tails);
    if (words.empty()) return true;
    c.name = words.front();
    c.args.assign(words.begin() + 1, words.end());
    // The first word and tail belong to the command's name; dropping both keeps tails[i] beside
    // args[i].
    c.tails.assign(tails.begin() + 1, tails.end());

    Json answer;
    bool ok = true;
    try {
        // Run opens the session, but Execute can be called without it. Even `quit` fails while the
        // session is closed.
        if (!session_.isOpen()) Fail("the app is not running");
        answer = Dispatch(c);
    } catch (const std::exception& e) {
        // A CommandError, or anything else a command ran into: the script goes on.
        ok = false;
        answer = Json::object();
        answer["error"] = "line " + std::to_string(lineNumber) + ": " + e.what();
    }
    Json head = {{"line", lineNumber}, {"command", c.name}, {"ok", ok}};
    // The answer must be a JSON object, as update accepts nothing else. Its fields replace those
    // of the head with the same key.
    head.update(answer);
    // std::endl flushes, so a program driving the script through a pipe can read each answer
    // before it sends the next line.
    out_ << GameStateJson::Text(head) << std::endl;
    if (!ok) ++failures_;
    return ok;
}

// Names must match exactly. A handler's result is only the fields of its own; Execute adds the
// line, the name and the status.
ScriptDriver::Json ScriptDriver::Dispatch(const Command& c) {
    using Handler = Json (ScriptDriver::*)(const Command&);
    static const std::pair<const char*, Handler> handlers[] = {
        {"step", &ScriptDriver::Step},
        {"wait", &ScriptDriver::Wait},
        {"wait-for", &ScriptDriver::WaitFor},
        {"click", &ScriptDriver::Click},
        {"slide", &ScriptDriver::Slide},
        {"net", &ScriptDriver::Net},
        {"ad", &ScriptDriver::Ad},
        {"consent", &ScriptDriver::Consent},
        {"pref", &ScriptDriver::Pref},
        {"remote", &ScriptDriver::Remote},
        {"restart", &ScriptDriver::Restart},
        {"state", &ScriptDriver::State},
        {"log", &ScriptDriver::LogLines},
        {"call", &ScriptDriver::Call},
        {"screenshot", &ScriptDriver::Screenshot},
    };
    // These two share one handler with an extra parameter, so they cannot sit in the table, whose
    // entries take just the command.
    if (c.name == "press" || c.name == "release") {
        WantArgs(c.args, 0, 0, c.name == "press" ? "press" : "release");
        return Hold(c, c.name == "press");
    }
    // Only sets the flag: the command is still answered, and Run stops before the next line.
    if (c.name == "quit") {
        WantArgs(c.args, 0, 0, "quit");
        quit_ = true;
        return Clock();
    }
    for (const auto& [name, handler] : handlers) {
        if (c.name == name) return (this->*handler)(c);
    }
    // These handlers see the arguments without the tails. A std::exception they throw fails the
    // command like any built-in one.
    for (const auto& [name, handler] : extraCommands_) {
        if (c.name == name) return handler(c.args);
    }
    Fail("unknown command '" + c.name + "'");
}

ScriptDriver::Json ScriptDriver::Clock() const {
    engine::World& world = session_.world();
    return {{"frame", world.frameCount()}, {"time", world.time()}};
}

ScriptDriver::Json ScriptDriver::Step(const Command& c) {
    WantArgs(c.args, 1, 1, "step FRAMES");
    // The same bound as a wait, in frames of the session's frame time.
    const long maxFrames = session_.FramesFor(MaxWaitSeconds);
    // Zero is accepted: it moves nothing and reports the clock. The upper bound depends on the
    // frame time; at 60 frames a second a day is about 5.18 million frames.
    long frames = 0;
    if (!ParseNumber(c.args[0], frames) || frames < 0 || frames > maxFrames) {
        Fail("step needs a count of frames from 0 to " + std::to_string(maxFrames) +
             " (a day), not '" + c.args[0] + "'");
    }
    Advance(frames);
    return Clock();
}

ScriptDriver::Json ScriptDriver::Wait(const Command& c) {
    WantArgs(c.args, 1, 1, "wait SECONDS");
    const double seconds = Seconds(c.args[0], "wait");
    // Zero is handled here, so `wait 0` never advances, whatever frame count the session would
    // give for it.
    if (seconds > 0) Advance(session_.FramesFor(seconds));
    return Clock();
}

ScriptDriver::Json ScriptDriver::WaitFor(const Command& c) {
    WantArgs(c.args, 1, 2, "wait-for PATH [TIMEOUT]");
    static constexpr double DefaultTimeout = 30.0;
    const double timeout = c.args.size() > 1 ? Seconds(c.args[1], "wait-for") : DefaultTimeout;
    const long limit = timeout > 0 ? session_.FramesFor(timeout) : 0;
    std::string error;
    // The look comes before each step and once more after the last: a limit of 3 means four looks
    // and three steps, and a timeout of 0 means a single look. An ambiguous path counts as not
    // found and is waited on as well; `error` keeps the reason of the latest look.
    for (long frame = 0;; ++frame) {
        if (Resolve(c.args[0], false, error)) return Clock();
        if (frame >= limit) break;
        Advance();
    }
    // A given timeout is quoted as written. The default goes through int to read "30" and not
    // "30.000000".
    Fail("'" + c.args[0] + "' is not active after " +
         (c.args.size() > 1 ? c.args[1] : std::to_string(static_cast<int>(DefaultTimeout))) +
         " s (" + error + ")");
}

void ScriptDriver::RequireScreenUncovered() const {
    // A full-screen ad or the consent form lies over the game: the finger reaches neither.
    if (const auto ad = platform::AdNetwork::Get().shownAd())
        Fail(std::string("a full-screen ad (") + platform::AdFormatName(ad->format) +
             ") covers the screen; answer it with `ad`");
    if (platform::AdNetwork::Get().consent().formShowing())
        Fail("the consent form covers the screen; answer it with `consent`");
}

ScriptDriver::Json ScriptDriver::Hold(const Command& c, bool press) {
    (void)c;
    // Only a press needs a clear screen. A finger that went down before an ad came up can still be
    // lifted.
    if (press) RequireScreenUncovered();
    engine::World& world = session_.world();
    engine::HoldArea* area = FindHoldArea(world);
    if (!area) Fail("no active hold area");
    // Taken just before the touch, so that WarningsSince picks up what this touch caused. Such a
    // position holds only within one command, because `log` empties the list.
    const size_t logFrom = engine::Log::Captured().size();
    const bool reached = input_.TouchWidget(
        area->gameObject(), press ? HostInput::Touch::Press : HostInput::Touch::Release);
    if (!reached) Fail(WarningsSince(logFrom));
    Json j = Clock();
    j["target"] = area->gameObject().path();
    return j;
}

ScriptDriver::Json ScriptDriver::Click(const Command& c) {
    WantArgs(c.args, 1, 1, "click PATH");
    std::string error;
    engine::GameObject* target = Resolve(c.args[0], false, error);
    if (!target) Fail(error);
    // Selectable is what buttons and sliders have in common here, so one lookup serves both.
    auto* selectable = target->GetComponent<engine::Selectable>();
    if (!selectable) Fail("'" + target->path() + "' is neither a button nor a slider");
    RequireScreenUncovered();
    // Read before the tap, since the tap itself may change it. A widget that is not interactable
    // does not fail the command, in contrast to `slide`; the answer just says so.
    const bool interactable = selectable->IsInteractable();
    const size_t logFrom = engine::Log::Captured().size();
    if (!input_.TouchWidget(*target, HostInput::Touch::Click, kTapFinger))
        Fail(WarningsSince(logFrom));
    Json j = Clock();
    j["target"] = target->path();
    j["interactable"] = interactable;
    // For a slider the answer also tells the value it has after the tap.
    if (auto* slider = target->GetComponent<engine::Slider>()) j["value"] = slider->value();
    return j;
}

ScriptDriver::Json ScriptDriver::Slide(const Command& c) {
    WantArgs(c.args, 2, 2, "slide PATH VALUE");
    // The number is checked before the object is looked up, so a malformed value is reported first
    // even if the path is wrong too.
    float value = 0;
    if (!ParseNumber(c.args[1], value) || !std::isfinite(value))
        Fail("slide needs a number, not '" + c.args[1] + "'");
    std::string error;
    engine::GameObject* target = Resolve(c.args[0], false, error);
    if (!target) Fail(error);
    auto* slider = target->GetComponent<engine::Slider>();
    if (!slider) Fail("'" + target->path() + "' is not a slider");
    if (!slider->IsInteractable()) Fail("the slider '" + target->path() + "' is not interactable");
    RequireScreenUncovered();
    input_.Slide(*slider, value);
    Json j = Clock();
    j["target"] = target->path();
    // Read back from the slider, so the answer shows what it holds now, which need not be the
    // value asked for.
    j["value"] = slider->value();
    return j;
}

ScriptDriver::Json ScriptDriver::Net(const Command& c) {
    WantArgs(c.args, 1, 1, "net on|off");
    if (c.args[0] != "on" && c.args[0] != "off")
        Fail("net takes on or off, not '" + c.args[0] + "'");
    // Goes in as input; the answer then reports the engine's own view of the connection, not the
    // argument.
    input_.Reachability(c.args[0] == "on");
    return {{"online", engine::App::Get().online()}};
}

ScriptDriver::Json ScriptDriver::Ad(const Command& c) {
    WantArgs(c.args, 1, 1, "ad close|reward|click|fail");
    const auto answer = HostInput::AdAnswerNamed(c.args[0]);
    if (!answer) Fail("ad takes close, reward, click or fail, not '" + c.args[0] + "'");
    // Fetched before the answer goes in, because the reply has to name the ad that was up at that
    // time.
    const auto shown = platform::AdNetwork::Get().shownAd();
    // Nothing to answer is no input.
    if (!shown || !input_.AnswerAd(*answer)) Fail("no full-screen ad is shown");
    return {{"format", platform::AdFormatName(shown->format)}, {"adUnitId", shown->adUnitId}};
}

ScriptDriver::Json ScriptDriver::Consent(const Command& c) {
    WantArgs(c.args, 1, 1, "consent accept|deny");
    if (c.args[0] != "accept" && c.args[0] != "deny")
        Fail("consent takes accept or deny, not '" + c.args[0] + "'");
    // The form is checked first, so without one AnswerConsent is not called at all.
    if (!platform::AdNetwork::Get().consent().formShowing() ||
        !input_.AnswerConsent(c.args[0] == "accept")) {
        Fail("no consent form is shown");
    }
    // An empty object and not null, since Execute merges the result into the head.
    return Json::object();
}

ScriptDriver::Json ScriptDriver::Pref(const Command& c) {
    if (c.args.empty()) Fail("usage: pref get KEY | pref set KEY int|float|string VALUE");
    const std::string& verb = c.args[0];
    if (verb == "get") {
        WantArgs(c.args, 2, 2, "pref get KEY");
        const std::string& key = c.args[1];
        Json j = {{"key", key}};
        // A missing key is not an error: the value is null and no type is given.
        if (!engine::Prefs::HasKey(key)) {
            j["value"] = nullptr;
            return j;
        }
        // The store answers a read of another type with the default: two defaults tell.
        const int i1 = engine::Prefs::GetInt(key, 0), i2 = engine::Prefs::GetInt(key, 1);
        const float f1 = engine::Prefs::GetFloat(key, 0.f), f2 = engine::Prefs::GetFloat(key, 1.f);
        // With a stored int 5 both reads give 5. With a stored string the int reads give 0 and 1
        // and the float reads 0 and 1, so neither pair agrees and string is what remains.
        if (i1 == i2) {
            j["type"] = "int";
            j["value"] = i1;
        } else if (f1 == f2) {
            j["type"] = "float";
            j["value"] = f1;
        } else {
            j["type"] = "string";
            j["value"] = engine::Prefs::GetString(key);
        }
        return j;
    }
    if (verb != "set") Fail("pref takes get or set, not '" + verb + "'");
    if (c.args.size() < 4) Fail("usage: pref set KEY int|float|string VALUE");
    const std::string& key = c.args[1];
    const std::string& type = c.args[2];
    // A single word is taken without its quotes. Several words are taken as the line's raw text:
    // `pref set k string a  b` stores "a  b" with both spaces.
    const std::string value = c.args.size() == 4 ? c.args[3] : std::string(c.tails[3]);
    // Comes before the type and value checks, so a recording also holds a set that is then
    // refused.
    RecordCommand(c);
    Json j = {{"key", key}, {"type", type}};
    if (type == "int") {
        int v = 0;
        // The count is tested as well, so a number followed by further words is refused.
        if (c.args.size() != 4 || !ParseNumber(value, v)) Fail("'" + value + "' is not an int");
        engine::Prefs::SetInt(key, v);
        j["value"] = v;
    } else if (type == "float") {
        float v = 0;
        if (c.args.size() != 4 || !ParseNumber(value, v) || !std::isfinite(v))
            Fail("'" + value + "' is not a float");
        engine::Prefs::SetFloat(key, v);
        j["value"] = v;
    } else if (type == "string") {
        engine::Prefs::SetString(key, value);
        j["value"] = value;
    } else {
        Fail("pref set takes int, float or string, not '" + type + "'");
    }
    return j;
}

ScriptDriver::Json ScriptDriver::Remote(const Command& c) {
    if (c.args.size() < 3 || c.args[0] != "set") Fail("usage: remote set KEY VALUE");
    // Same rule as in `pref set`: one word loses its quotes, several are taken as written from the
    // value on.
    const std::string value = c.args.size() == 3 ? c.args[2] : std::string(c.tails[2]);
    RecordCommand(c);
    std::string error;
    if (!platform::RemoteConfigClient::DefaultInstance().SetSourceValue(c.args[1], value, error))
        Fail("remote set: " + error);
    return {{"key", c.args[1]}, {"value", value}};
}

ScriptDriver::Json ScriptDriver::Restart(const Command& c) {
    WantArgs(c.args, 0, 0, "restart");
    RecordCommand(c);
    // Clock below asks the session for its world anew, so frame and time are those after the
    // restart. A reference to the world taken earlier should not be used past this call.
    if (!session_.Restart()) Fail("the app could not start again");
    Json j = Clock();
    j["launch"] = session_.launches();
    return j;
}

ScriptDriver::Json ScriptDriver::State(const Command& c) {
    WantArgs(c.args, 0, 0, "state");
    // No frame is stepped between the checkpoint and the capture, so both describe the same
    // moment.
    input_.Checkpoint();
    return GameStateJson::Capture(session_);
}

ScriptDriver::Json ScriptDriver::LogLines(const Command& c) {
    WantArgs(c.args, 0, 0, "log");
    Json lines = Json::array();
    for (const auto& l : engine::Log::Captured())
        lines.push_back({{"level", engine::Log::LevelName(l.level)}, {"text", l.text}});
    // Clearing after the copy means each line is reported once: a second `log` right after the
    // first shows only what was written since.
    engine::Log::ClearCaptured();
    return {{"lines", std::move(lines)}};
}

ScriptDriver::Json ScriptDriver::Call(const Command& c) {
    if (c.args.size() < 2) Fail("usage: call PATH Type.Operation [ARG]");
    std::string error;
    // Inactive objects are included, unlike for `click` and `slide`, so a script can call
    // SetActive on an object that is switched off.
    engine::GameObject* target = Resolve(c.args[0], true, error);
    if (!target) Fail(error);
    const std::string& label = c.args[1];
    // The first dot splits the label, so any later one belongs to the operation. ".Run" and
    // "Slider." are refused because one side would be empty.
    const size_t dot = label.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == label.size())
        Fail("call needs Type.Operation, not '" + label + "'");
    const std::string type = label.substr(0, dot);
    const std::string operation = label.substr(dot + 1);
    if (type == "GameObject") {
        // The one operation of a game object that wiring calls.
        if (operation != "SetActive") Fail("a GameObject can only SetActive");
        if (c.args.size() != 3 || (c.args[2] != "true" && c.args[2] != "false"))
            Fail("GameObject.SetActive takes true or false");
        // Recorded only once every check has passed, but before the effect. The component branch
        // below keeps the same order.
        RecordCommand(c);
        target->SetActive(c.args[2] == "true");
        Json j = Clock();
        j["target"] = target->path();
        return j;
    }
    engine::Component* component = target->FindComponent(type);
    if (!component) Fail("no " + type + " on '" + target->path() + "'");
    const engine::OperationInfo* op = component->type().FindOperation(operation);
    if (!op) Fail(type + " has no operation '" + operation + "'");
    // Whether an argument is present must agree with the operation in both directions: a missing
    // one and a surplus one both fail before anything is recorded.
    const bool hasArg = c.args.size() > 2;
    if (op->takesArg && !hasArg) Fail(label + " takes an argument");
    if (!op->takesArg && hasArg) Fail(label + " takes no argument");
    RecordCommand(c);
    const engine::Arg arg =
        hasArg ? ArgFromText(c.args.size() == 3 ? c.args[2] : std::string(c.tails[2]))
               : engine::Arg{};
    engine::Arg result;
    std::string thrown;
    // As design-time wiring calls it: an escaping exception is an error line of the log.
    try {
        result = op->call(*component, arg);
    } catch (const std::exception& e) {
        thrown = e.what();
    } catch (...) {
        thrown = "unknown exception";
    }
    if (!thrown.empty()) {
        // The failure shows up twice: as an error in the log, where `log` can read it, and as the
        // failed answer.
        engine::Log::Error("Exception in " + label + ": " + thrown);
        Fail(label + " failed: " + thrown);
    }
    Json j = Clock();
    j["target"] = target->path();
    // An operation that returns nothing gets no "result" field, rather than a null one.
    if (!std::holds_alternative<std::monostate>(result)) j["result"] = ArgToJson(result);
    return j;
}

ScriptDriver::Json ScriptDriver::Screenshot(const Command& c) {
    WantArgs(c.args, 1, 1, "screenshot FILE");
    // The only command that cannot work without a view; the others run the same with or without
    // one.
    if (!view_) Fail("screenshot needs a window: run the script without --headless on a display");
    if (!view_->Screenshot(session_.world(), c.args[0]))
        Fail("cannot write the screenshot '" + c.args[0] + "'");
    Json j = Clock();
    j["file"] = c.args[0];
    return j;
}

// The input steps first and the view then shows the resulting frame. When the view is closed the
// loop still runs its remaining frames, but Show is not called again because quit_ is set.
void ScriptDriver::Advance(long frames) {
    for (long i = 0; i < frames; ++i) {
        input_.Step();
        // A closed view ends the script once the command's frames are done.
        if (view_ && !quit_ && !view_->Show(session_.world())) quit_ = true;
    }
}

engine::GameObject* ScriptDriver::Resolve(const std::string& spec, bool includeInactive,
                                          std::string& error) {
    engine::World& world = session_.world();
    // An exact path wins at once, even when other objects have paths ending the same way.
    if (engine::GameObject* o = world.Find(spec, includeInactive)) return o;
    // For "Music/Switch" the slash is at 5, so the name starts at 6: "Switch". Without a slash
    // rfind gives npos, which wraps to 0 when 1 is added, and the whole spec is the name.
    const std::string_view name = std::string_view(spec).substr(spec.rfind('/') + 1);
    std::vector<engine::GameObject*> named;
    world.ForEachRoot([&](engine::GameObject& root) {
        CollectMatching(root, spec, name, includeInactive, named);
    });
    // `error` is written only when null is returned; on success it keeps its old content.
    if (named.size() == 1) return named.front();
    if (named.empty()) {
        error = "no " + std::string(includeInactive ? "" : "active ") + "object at '" + spec + "'";
    } else {
        // Names the first two candidates, with dots standing for any more, so the script can be
        // given a longer path.
        error = "'" + spec + "' is not unique (" + named.front()->path() + ", " + named[1]->path() +
                (named.size() > 2 ? ", ..." : "") + ")";
    }
    return nullptr;
}

// The result points to std::cin or to the caller's `file`, which must therefore live as long as
// the stream is read.
std::istream* OpenScript(const std::string& path, std::ifstream& file) {
    if (path == "-") return &std::cin;
    file.open(path);
    if (!file) {
        std::cerr << "cannot read the script " << path << "\n";
        return nullptr;
    }
    return &file;
}

// Returns 2 when the script cannot be read or the recording cannot start, otherwise the 0 or 1 of
// Run. options.script must be set, as it is dereferenced unchecked.
int RunScript(const AppOptions& options,
              const std::function<std::unique_ptr<FrameView>()>& openView) {
    std::ifstream file;
    std::istream* in = OpenScript(*options.script, file);
    if (!in) return 2;
    // The answers are the output; the log is read with the `log` command.
    engine::Log::SetStderrEnabled(false);
    // The session is only constructed here; Run opens it later, after the view and the recording
    // are in place. The driver, declared after session and view, is destroyed before both.
    AppSession session(AppSession::FromOptions(options));
    const std::unique_ptr<FrameView> view = openView ? openView() : nullptr;
    ScriptDriver driver(session, std::cout, view.get());
    // After the view, whose window gives the screen its size.
    std::unique_ptr<ReplayRecorder> recorder;
    if (!StartRecording(options, view ? "script-window" : "script", driver.input(), recorder))
        return 2;
    const int result = driver.Run(*in);
    // Done after the last command and while the driver, which owns the input, still exists.
    FinishRecording(driver.input(), recorder.get());
    return result;
}

}  // namespace app
