#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/host_input.h"

namespace engine {
class GameObject;
}

namespace app {

class AppSession;
class FrameView;
struct AppOptions;

// Runs the game from outside, one command per line (# starts a comment), and answers every
// command with one JSON line: {"line": n, "command": "...", "ok": true, ...}, or ok false with an
// "error" that names the line. A bad command does not stop the script; the run's exit status says
// whether any failed. The commands and their answers are listed in the README.
class ScriptDriver {
  public:
    // `view`, if given, is shown every frame the driver steps and takes the screenshots; the
    // script ends after the command during which it was closed.
    ScriptDriver(AppSession& session, std::ostream& out, FrameView* view = nullptr);

    // Opens the session if needed and runs every line until the end or `quit`. 0 when every
    // command succeeded, 1 otherwise.
    int Run(std::istream& in);

    // One line; nothing is printed for a blank line or a comment. False when it failed.
    bool Execute(std::string_view line, int lineNumber);

    // A command of the caller's: `handler` gets the words after the name and gives the answer's
    // fields; an exception it throws fails the command with its text.
    using CommandHandler = std::function<nlohmann::json(const std::vector<std::string>& args)>;
    void AddCommand(std::string name, CommandHandler handler);

    // Where the driver's input goes (a recording taps it there).
    HostInput& input() { return input_; }
    bool quitRequested() const { return quit_; }
    int failures() const { return failures_; }

  private:
    using Json = nlohmann::json;
    struct Command {
        std::string name;
        std::vector<std::string> args;
        // The text of the line from each argument on, as written (a value may hold spaces); views
        // into the line, which outlives the command.
        std::vector<std::string_view> tails;
        int line = 0;
    };

    Json Dispatch(const Command& c);

    Json Step(const Command& c);
    Json Wait(const Command& c);
    Json WaitFor(const Command& c);
    Json Hold(const Command& c, bool press);
    Json Click(const Command& c);
    Json Slide(const Command& c);
    Json Net(const Command& c);
    Json Ad(const Command& c);
    Json Consent(const Command& c);
    Json Pref(const Command& c);
    Json Remote(const Command& c);
    Json Restart(const Command& c);
    Json State(const Command& c);
    Json LogLines(const Command& c);
    Json Call(const Command& c);
    Json Screenshot(const Command& c);

    // Frames of the session, each shown by the view.
    void Advance(long frames = 1);

    // An object by path from a scene root, or by the end of its path (a name, or names joined
    // by /) when only one object has it.
    engine::GameObject* Resolve(const std::string& spec, bool includeInactive, std::string& error);
    Json Clock() const;
    // Fails while a full-screen ad or the consent form is up.
    void RequireScreenUncovered() const;

    // A command that is not input, kept by a recording as its text (the line's from its name on).
    void RecordCommand(const Command& c);

    AppSession& session_;
    HostInput input_;
    std::ostream& out_;
    FrameView* view_;
    std::vector<std::pair<std::string, CommandHandler>> extraCommands_;
    bool quit_ = false;
    int failures_ = 0;
};

// Splits a line into words up to a word that starts with # (a comment); "double quotes" keep
// spaces in one word. `tails`, if given, gets the text from each word to the end of the line (or
// to a " #" comment), as views into `line`. Linear in the line's length.
std::vector<std::string> SplitWords(std::string_view line,
                                    std::vector<std::string_view>* tails = nullptr);

// The script at `path` ("-": standard input), read through `file` when it is a file; null, after
// a line on standard error, when the file cannot be read.
std::istream* OpenScript(const std::string& path, std::ifstream& file);

// `curbside --script FILE`: the script from FILE ("-": standard input), answers on standard
// output. `openView`, if given, opens the view before the app starts; when it gives none the
// script runs without one.
int RunScript(const AppOptions& options,
              const std::function<std::unique_ptr<FrameView>()>& openView = {});

}  // namespace app
