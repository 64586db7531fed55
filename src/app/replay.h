#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_session.h"
#include "engine/net/http_response.h"

namespace app {

class FrameView;
class HostInput;
struct AppOptions;

// A recorded session is JSON lines (docs/replay.md): a header with the format version, the launch
// settings, the content's hash and the data folder's starting files, then one line per input
// entry with the frame it came before ("f": frames delivered until then). Version 2 added the
// HTTP completions; a version 1 recording has none, so its replay still uses the network.
inline constexpr int kReplayVersion = 2;

std::string EncodeBase64(std::string_view bytes);
// Nothing for text that is not base64 (padding included).
std::optional<std::string> DecodeBase64(std::string_view text);

// An HTTP completion as a recording keeps it: {"http": "GET url", "status": 200, "body": text}
// ("body64" in base64 for a body that is not UTF-8 text; "error" when it failed).
nlohmann::json CompletionEntry(std::string_view what, const engine::HttpResponse& response);
// False for an entry that is not a whole completion.
bool ReadCompletion(const nlohmann::json& entry, std::string& what, engine::HttpResponse& response);

// A hash of every file under `folder` (names and contents), as 16 hex digits: the content's
// identity.
std::string ContentHash(const std::filesystem::path& folder);

// Writes a recording, one whole line at a time, flushed as it goes: a crash leaves every line up
// to the last one whole.
class ReplayRecorder {
  public:
    // Starts `file` with the header of `session`'s launch: call after the session is made (its
    // folders are set) and before it opens. `host` names what recorded it ("window", "script",
    // "autoplay", "headless"). Null after `error` says why.
    static std::unique_ptr<ReplayRecorder> Start(const std::filesystem::path& file,
                                                 const AppSession& session, std::string_view host,
                                                 std::string& error);

    // One line: {"f": frame, ...entry}.
    void Write(long frame, const nlohmann::json& entry);
    // The text of that line, its end included.
    static std::string Line(long frame, const nlohmann::json& entry);
    double frameTime() const { return frameTime_; }
    glm::ivec2 startScreen() const { return startScreen_; }

  private:
    ReplayRecorder() = default;

    std::ofstream out_;
    double frameTime_ = 0;
    glm::ivec2 startScreen_{0};
};

// --record FILE of `options`, if given, on `input` (whose session is made and not yet open):
// false after a line on standard error when the file cannot be started.
bool StartRecording(const AppOptions& options, std::string_view host, HostInput& input,
                    std::unique_ptr<ReplayRecorder>& recorder);
// The end line of a recording: the state's hash as the session stands.
void FinishRecording(HostInput& input, ReplayRecorder* recorder);

// A recording read back: the header and the entries with their line numbers.
struct Recording {
    struct Entry {
        int line = 0;
        long frame = 0;
        nlohmann::json value;
    };
    nlohmann::json header;
    std::vector<Entry> entries;
    // Set when the last line is torn (a crash while it was written): the entries stop before it.
    std::optional<int> tornLine;

    // False, with `error` naming the file and the line, for an unreadable file, a damaged line, a
    // missing header or a newer format version.
    static bool Read(const std::filesystem::path& file, Recording& recording, std::string& error);
    // The launch settings the recording was made with, on `assetsDir` and `dataDir`.
    AppSession::Settings Settings(const std::filesystem::path& assetsDir,
                                  const std::filesystem::path& dataDir) const;
    // Writes the data folder's starting files into `dataDir` (which it empties first).
    bool WriteDataFolder(const std::filesystem::path& dataDir, std::string& error) const;
};

// `curbside --replay FILE`: plays the recording headless (or shown in `openView`'s view), printing
// the state's hash at every checkpoint and at the end. With --script, the script drives: its
// `replay-to FRAME|end` plays the recording up to there. 0 when every hash matched, 1 on a
// mismatch (or a failed script command), 2 when the recording cannot be played.
// Opens a view of the recorded screen's size (null: the replay runs headless).
using ReplayViewOpener = std::function<std::unique_ptr<FrameView>(int width, int height)>;
int RunReplay(const AppOptions& options, const ReplayViewOpener& openView = {});

}  // namespace app
