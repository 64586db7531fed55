/*
 * Turns a session into a text file of JSON lines and plays such a file back, comparing hashes of
 * the game state on the way. Recording starts with a header that snapshots the settings, the
 * screen, the content hash and the data folder, so it has to be written before the session opens
 * and changes those files. For playback the file is parsed whole, its data files are unpacked into
 * a scratch folder and the content hash is compared before the session opens. Player then delivers
 * frames up to the next entry and feeds that entry in, while ReplayHttp holds the game's requests
 * until their recorded answers come up. Both sides share the frame count of HostInput, which is
 * what places an entry in time.
 */
#include "app/replay.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "app/app_options.h"
#include "app/frame_view.h"
#include "app/game_state_json.h"
#include "app/host_input.h"
#include "app/parse_number.h"
#include "app/script_driver.h"
#include "engine/app.h"
#include "engine/json_text.h"
#include "engine/log.h"
#include "engine/net/http.h"
#include "engine/world.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Replaces what `bytes` held, so one buffer can serve a whole loop. When the file does not open,
// `bytes` keeps its old content, and callers must look at the result first.
bool ReadWholeFile(const fs::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Every regular file under `folder` by its path from there ('/' between names), sorted.
std::vector<std::pair<std::string, fs::path>> FilesUnder(const fs::path& folder) {
    std::vector<std::pair<std::string, fs::path>> files;
    std::error_code ec;
    // A missing folder gives an empty list rather than an error. The error_code overloads keep the
    // walk from throwing, and an error while stepping ends it with the files found so far.
    if (!fs::is_directory(folder, ec)) return files;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec))
            files.emplace_back(it->path().lexically_relative(folder).generic_string(), it->path());
    }
    // Directory order differs between systems and runs. ContentHash chains the files in this
    // order, so without the sort the same content could give different hashes.
    std::sort(files.begin(), files.end());
    return files;
}

// A name of the recorded data folder stays inside the folder it is written to.
bool SafeRelative(const std::string& name) {
    const fs::path p(name);
    if (name.empty() || p.is_absolute()) return false;
    // Whole path parts are compared, not substrings: "a/../b" is refused while "a..b" is an
    // ordinary name.
    return std::none_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; });
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string text;
    // Rounded up to whole groups of three bytes, four digits for each: 4 bytes give (4 + 2) / 3 *
    // 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k) {
            // Bytes missing from the last group count as zero, which keeps the group 24 bits wide.
            // The cast to unsigned char stops a byte above 0x7f from being sign-extended over the
            // bytes before it.
            const auto byte = k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u;
            group = group << 8 | byte;
        }
        // A group of n bytes needs n + 1 digits, and '=' fills the rest. The single byte "A"
        // (0x41) makes the group 0x410000, whose first two digits are 16 and 16, so the text is
        // "QQ==".
        for (size_t k = 0; k < 4; ++k)
            text += k <= n ? kBase64Digits[group >> (18 - 6 * k) & 63] : '=';
    }
    return text;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    // Encoded text comes in whole groups of four. Empty text passes and decodes to no bytes, which
    // is how an empty file comes back.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t group = 0;
        size_t padding = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Stays zero for '=', so that a padded group is still shifted to its full 24 bits.
            uint32_t digit = 0;
            if (c == '=') {
                // Padding only at the end, in the last one or two places.
                if (i + 4 != text.size() || k < 2) return std::nullopt;
                ++padding;
            } else {
                // The search stops after 64 characters because the array also holds the
                // terminating zero, which would otherwise be accepted as a digit.
                const char* at = std::find(kBase64Digits, kBase64Digits + 64, c);
                // Once padding has begun no digit may follow: "QQ=A" is refused at its last
                // character.
                if (at == kBase64Digits + 64 || padding) return std::nullopt;
                digit = static_cast<uint32_t>(at - kBase64Digits);
            }
            group = group << 6 | digit;
        }
        // Each '=' takes one byte off the group. "QQ==" has two, so just the top byte is kept,
        // 0x410000 >> 16 = 0x41, "A".
        for (size_t k = 0; k < 3 - padding; ++k)
            bytes += static_cast<char>(group >> (16 - 8 * k) & 0xff);
    }
    return bytes;
}

Json CompletionEntry(std::string_view what, const engine::HttpResponse& response) {
    Json entry = {{"http", what}, {"status", response.status}};
    // The trial dump runs before the entry gets a body, so an entry ends up with either "body" or
    // "body64" and not both.
    try {
        // A body that is not UTF-8 text does not dump as a JSON string.
        (void)Json(response.body).dump();
        entry["body"] = response.body;
    } catch (const Json::type_error&) {
        entry["body64"] = EncodeBase64(response.body);
    }
    // Left out when empty; ReadCompletion clears the response first, so a missing "error" reads
    // back as an empty one.
    if (!response.error.empty()) entry["error"] = response.error;
    return entry;
}

bool ReadCompletion(const Json& entry, std::string& what, engine::HttpResponse& response) {
    const auto http = entry.find("http"), status = entry.find("status");
    // find on a value that is not an object gives end(), so arrays and plain values are refused
    // here too. The end() tests must come before the iterators are dereferenced.
    if (http == entry.end() || !http->is_string() || status == entry.end() ||
        !status->is_number_integer()) {
        return false;
    }
    // Clears whatever the caller's response held, since the fields below are filled just when
    // their keys are present. On a false return it may be partly filled.
    response = {};
    // "body" wins if both keys are there, and an entry with neither is accepted with an empty
    // body.
    if (const auto body = entry.find("body"); body != entry.end()) {
        if (!body->is_string()) return false;
        response.body = body->get<std::string>();
    } else if (const auto body64 = entry.find("body64"); body64 != entry.end()) {
        std::optional<std::string> bytes =
            body64->is_string() ? DecodeBase64(body64->get<std::string>()) : std::nullopt;
        if (!bytes) return false;
        response.body = std::move(*bytes);
    }
    if (const auto error = entry.find("error"); error != entry.end()) {
        if (!error->is_string()) return false;
        response.error = error->get<std::string>();
    }
    what = http->get<std::string>();
    response.status = status->get<long>();
    return true;
}

std::string ContentHash(const fs::path& folder) {
    uint64_t h = GameStateJson::kFnvStart;
    std::string bytes;
    // The hash of one file is the start value for the next, so the result depends on the order as
    // well as on names and contents. A folder without files gives the start value itself.
    for (const auto& [name, path] : FilesUnder(folder)) {
        // A file that cannot be read still counts, by its name and this fixed text, and the walk
        // goes on.
        if (!ReadWholeFile(path, bytes)) bytes = "unreadable";
        // The name with its end, then the size, so that no two folders run together.
        h = GameStateJson::Fnv1a(name + '\0' + std::to_string(bytes.size()) + '\0', h);
        h = GameStateJson::Fnv1a(bytes, h);
    }
    return GameStateJson::HexDigits(h);
}

std::unique_ptr<ReplayRecorder> ReplayRecorder::Start(const fs::path& file,
                                                      const AppSession& session,
                                                      std::string_view host, std::string& error) {
    engine::App& app = engine::App::Get();
    const AppSession::Settings& s = session.settings();
    // An ordered object keeps the keys as they are added here, so the format version opens the
    // line. A plain Json would sort them by name.
    nlohmann::ordered_json header;
    header["curbside-replay"] = kReplayVersion;
    header["host"] = host;
    header["seed"] = s.seed;
    header["dt"] = s.frameTime;
    header["screen"] = {app.screenWidth(), app.screenHeight()};
    header["assets"] = ContentHash(app.assetsFolder());
    header["options"] = {{"assetsFolder", app.assetsFolder().string()},
                         {"remoteConfig", s.remoteConfigSource},
                         {"consentRegion", s.consentRegionEea ? "eea" : "other"},
                         {"crossPromotionUrl", s.crossPromotionUrl},
                         {"crossPromotionAccount", s.crossPromotionAccount}};
    Json data = Json::object();
    std::string bytes;
    // Reads the folder as it stands now. A replay starts from these bytes, so anything the session
    // wrote before this point would become part of its starting state.
    for (const auto& [name, path] : FilesUnder(app.dataFolder())) {
        if (!ReadWholeFile(path, bytes)) {
            error = "cannot read " + path.string() + " of the data folder";
            return nullptr;
        }
        // The files may hold any bytes, while a JSON string must be UTF-8, hence base64.
        data[name] = EncodeBase64(bytes);
    }
    header["data"] = std::move(data);

    // The constructor is private, which std::make_unique cannot reach, so the object is made with
    // new here.
    std::unique_ptr<ReplayRecorder> r(new ReplayRecorder);
    // Truncates an existing file. This comes after the data folder has been read, so a failure up
    // there leaves an older recording of the same name untouched.
    r->out_.open(file, std::ios::binary | std::ios::trunc);
    if (!r->out_) {
        error = "cannot write the recording " + file.string();
        return nullptr;
    }
    r->frameTime_ = s.frameTime;
    r->startScreen_ = {app.screenWidth(), app.screenHeight()};
    // Indent -1 keeps the header on one line, as Recording::Read needs. The replace handler puts a
    // substitute character for bytes that are not UTF-8, such as in a folder name, where the
    // default would throw.
    r->out_ << header.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n' << std::flush;
    return r;
}

std::string ReplayRecorder::Line(long frame, const Json& entry) {
    // The frame first, for a reader's eye.
    const std::string rest = GameStateJson::Text(entry);
    // Splices the frame in by dropping the entry's opening brace, so the entry must be an object
    // without an "f" of its own. At frame 12, {"dt":0.5} becomes {"f":12,"dt":0.5}; an empty
    // object has size 2, gets no comma and becomes {"f":12}.
    return "{\"f\":" + std::to_string(frame) + (rest.size() > 2 ? "," : "") + rest.substr(1) + '\n';
}

void ReplayRecorder::Write(long frame, const Json& entry) {
    out_ << Line(frame, entry) << std::flush;
}

bool StartRecording(const AppOptions& options, std::string_view host, HostInput& input,
                    std::unique_ptr<ReplayRecorder>& recorder) {
    // Not being asked to record counts as success and leaves `recorder` as it was.
    if (options.record.empty()) return true;
    std::string error;
    recorder = ReplayRecorder::Start(options.record, input.session(), host, error);
    if (!recorder) {
        std::cerr << "curbside: " << error << "\n";
        return false;
    }
    // `input` gets a plain pointer while the caller keeps ownership, so the recorder has to live
    // as long as `input` may write to it.
    input.SetRecorder(recorder.get());
    return true;
}

void FinishRecording(HostInput& input, ReplayRecorder* recorder) {
    if (!recorder || !input.session().isOpen()) return;
    // Player::Play compares this hash with the replay's own and notes that the end was seen.
    // Without the line, RunReplay prints a final hash with nothing to compare it to.
    recorder->Write(input.frame(), {{"end", GameStateJson::GameHash(input.world())}});
}

bool Recording::Read(const fs::path& file, Recording& recording, std::string& error) {
    std::string text;
    if (!ReadWholeFile(file, text)) {
        error = "cannot read the recording " + file.string();
        return false;
    }
    // Drops what an earlier read left, so a reused object does not mix two recordings.
    recording = Recording{};
    const std::string name = file.string();
    size_t at = 0;
    long lastFrame = 0;
    for (int number = 1; at < text.size(); ++number) {
        const size_t end = text.find('\n', at);
        // False just for a last line without a newline. If such a line still parses, it is taken
        // like the others.
        const bool whole = end != std::string::npos;
        const std::string_view line =
            std::string_view(text).substr(at, (whole ? end : text.size()) - at);
        at = whole ? end + 1 : text.size();
        std::string fault;
        std::optional<Json> value = engine::ParseJson(line, fault);
        if (!value) {
            // A crash while writing leaves the last line without its end.
            if (!whole && number > 1) {
                // The entries read so far stay usable. A torn first line is an error instead,
                // because without the header there is nothing to play, and so is a damaged line
                // that has its newline.
                recording.tornLine = number;
                break;
            }
            error = name + " line " + std::to_string(number) + " is damaged: " + fault;
            return false;
        }
        if (number == 1) {
            const auto version = value->find("curbside-replay");
            if (!value->is_object() || version == value->end() || !version->is_number_integer()) {
                error = name +
                        " is not a recording (its first line has no \"curbside-replay\" "
                        "format version)";
                return false;
            }
            if (version->get<int>() > kReplayVersion) {
                error = name + " has format version " + std::to_string(version->get<int>()) +
                        "; this build plays versions up to " + std::to_string(kReplayVersion);
                return false;
            }
            recording.header = std::move(*value);
            continue;
        }
        // For a value that is not an object this is end(), which the next test refuses together
        // with a missing "f".
        const auto frame = value->is_object() ? value->find("f") : value->end();
        // Frames may repeat but not go back, since PlayTo can only move forward. lastFrame starts
        // at 0, so a negative frame is refused as well.
        if (frame == value->end() || !frame->is_number_integer() ||
            frame->get<long>() < lastFrame) {
            error = name + " line " + std::to_string(number) +
                    " is damaged: no frame \"f\", or one before the line above's";
            return false;
        }
        lastFrame = frame->get<long>();
        // What remains is the entry as it was given to ReplayRecorder::Write, ready for
        // Player::Play.
        value->erase("f");
        recording.entries.push_back({number, lastFrame, std::move(*value)});
    }
    // Still null only when the loop did not run, because a first line that is no header has
    // returned above.
    if (recording.header.is_null()) {
        error = name + " is empty";
        return false;
    }
    return true;
}

AppSession::Settings Recording::Settings(const fs::path& assetsDir, const fs::path& dataDir) const {
    AppSession::Settings s;
    const Json& o = header.value("options", Json::object());
    // Both folders come from the caller; the assets folder kept in the header's options is not
    // used here.
    s.assetsDir = assetsDir;
    s.dataDir = dataDir;
    // A key the header lacks leaves the default of Settings in place; the same goes for the frame
    // time below.
    s.seed = header.value("seed", s.seed);
    s.frameTime = header.value("dt", s.frameTime);
    // Accepts times above 0 and up to 1; a header with 0 or 2.5 plays at 1/60.
    if (!(s.frameTime > 0.0 && s.frameTime <= 1.0)) s.frameTime = 1.0 / 60.0;
    s.remoteConfigSource = o.value("remoteConfig", "");
    s.consentRegionEea = o.value("consentRegion", "other") == "eea";
    s.crossPromotionUrl = o.value("crossPromotionUrl", "");
    s.crossPromotionAccount = o.value("crossPromotionAccount", "");
    return s;
}

bool Recording::WriteDataFolder(const fs::path& dataDir, std::string& error) const {
    std::error_code ec;
    // Files left in the folder by an earlier run would otherwise be part of the session's starting
    // state.
    fs::remove_all(dataDir, ec);
    fs::create_directories(dataDir, ec);
    if (ec) {
        error = "cannot make the data folder " + dataDir.string() + ": " + ec.message();
        return false;
    }
    // value() returns a copy, and binding it to a const reference keeps that copy alive for the
    // whole loop.
    const Json& data = header.value("data", Json::object());
    for (const auto& [name, encoded] : data.items()) {
        const std::optional<std::string> bytes =
            encoded.is_string() ? DecodeBase64(encoded.get<std::string>()) : std::nullopt;
        // Checked before the name is joined to dataDir. Files written before a damaged one stay
        // behind when this returns false.
        if (!bytes || !SafeRelative(name)) {
            error = "the header's data file '" + name + "' is damaged";
            return false;
        }
        const fs::path path = dataDir / name;
        // Names can contain folders, as in "a/b.json". A failure here is not looked at, because
        // the stream below then fails to open and reports it.
        fs::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary);
        out << *bytes;
        // Flushed by hand so that a write error shows here; the destructor would flush too, but
        // tells nobody.
        if (!out.flush()) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

namespace {

// A replay's network: the game's requests wait for the completions the recording kept and get
// them in their recorded frames; nothing goes out. A request the recording has no answer for
// (the replay went another way, or it was still in flight when the recording ended) fails as
// offline once the recording is played to its end.
class ReplayHttp final : public engine::HttpTap {
  public:
    // The tap is registered by address, which is why copying is deleted and the destructor takes
    // it off again.
    ReplayHttp() { engine::Http::SetTap(this); }
    ~ReplayHttp() override { engine::Http::SetTap(nullptr); }
    ReplayHttp(const ReplayHttp&) = delete;
    ReplayHttp& operator=(const ReplayHttp&) = delete;

    bool Intercept(uint64_t id, std::string_view what) override {
        // After the last entry no answer can arrive, so a new request fails at once instead of
        // waiting for good.
        if (over_) {
            Unanswered(id, what);
        } else {
            waiting_.emplace_back(id, what);
        }
        return true;
    }

    // The recorded completion, to the earliest request of the same name still waiting.
    void Answer(const std::string& what, engine::HttpResponse response, int line) {
        // Requests that are no longer pending go first, or a recorded answer could be spent on one
        // of them while a live request of the same name kept waiting.
        std::erase_if(waiting_, [](const auto& w) { return !engine::Http::Pending(w.first); });
        const auto it = std::find_if(waiting_.begin(), waiting_.end(),
                                     [&](const auto& w) { return w.second == what; });
        if (it == waiting_.end()) {
            engine::Log::Warning("Replay: line " + std::to_string(line) + " answers " + what +
                                 ", which the replay did not ask for; dropped");
            return;
        }
        engine::Http::Complete(it->first, std::move(response));
        waiting_.erase(it);
    }

    // The recording has nothing more to answer with.
    void Over() {
        // PlayTo calls this whenever it is past the last entry, which can happen repeatedly in a
        // script.
        if (over_) return;
        // Set before the loop, so a request arriving while these fail is answered by Intercept
        // directly and not added to the list being walked.
        over_ = true;
        for (const auto& [id, what] : waiting_) {
            if (engine::Http::Pending(id)) Unanswered(id, what);
        }
        waiting_.clear();
    }

  private:
    static void Unanswered(uint64_t id, std::string_view what) {
        engine::Log::Warning("Replay: the recording has no answer for " + std::string(what) +
                             "; it fails as offline");
        engine::HttpResponse offline;
        // Cuts the method off "GET url" and keeps the url. Without a space, find gives npos, npos
        // + 1 wraps to 0 and the whole name stays.
        offline.error = "no answer from " + std::string(what.substr(what.find(' ') + 1)) +
                        " (offline: the recording has no answer for it)";
        engine::Http::Complete(id, std::move(offline));
    }

    std::vector<std::pair<uint64_t, std::string>> waiting_;
    bool over_ = false;
};

// Plays a recording's entries into a session, comparing the hashes at its checkpoints.
class Player {
  public:
    using Report = std::function<void(const Json&)>;

    // `http` serves the recorded completions (null: the recording has none, the network answers).
    Player(const Recording& recording, const std::string& name, HostInput& input, FrameView* view,
           ReplayHttp* http)
        : recording_(recording),
          name_(name),
          input_(input),
          view_(view),
          http_(http),
          commands_(input.session(), ignored_) {}

    // Plays until the replay stands after `until` frames (all of it when none), reporting each
    // checkpoint. False when it cannot go on: a bad entry (`error` says which) or a closed view.
    bool PlayTo(std::optional<long> until, const Report& report, std::string& error) {
        while (next_ < recording_.entries.size()) {
            const Recording::Entry& e = recording_.entries[next_];
            // Goes no further than the nearer of the two. With `until` 100 and the next entry at
            // 120, frames run to 100 and the entry waits for a later call.
            const long stop = until ? std::min(*until, e.frame) : e.frame;
            while (input_.frame() < stop) {
                // False here means the view was closed. `error` stays empty, and that is how
                // callers tell it from a bad entry.
                if (!Tick(input_.session().frameTime())) return false;
            }
            // Entries of frame `until` itself are left for the next call, so a checkpoint at frame
            // 100 is not compared by a replay to 100.
            if (until && e.frame >= *until) return true;
            if (!Play(e, report, error)) return false;
            ++next_;
        }
        if (http_) http_->Over();
        // A target beyond the last entry is reached with plain frames that have no input.
        while (until && input_.frame() < *until) {
            if (!Tick(input_.session().frameTime())) return false;
        }
        return true;
    }

    bool finished() const { return next_ >= recording_.entries.size(); }
    bool endSeen() const { return endSeen_; }
    int mismatches() const { return mismatches_; }
    Json Check(const char* kind, const std::optional<std::string>& recorded) {
        const std::string hash = GameStateJson::GameHash(input_.world());
        Json j = {{"kind", kind}, {"frame", input_.frame()}, {"hash", hash}};
        if (recorded) {
            j["recorded"] = *recorded;
            j["match"] = hash == *recorded;
            // Counted over the life of the player. A call without a recorded hash reports the
            // state and cannot add a mismatch.
            if (hash != *recorded) ++mismatches_;
        }
        return j;
    }

  private:
    bool Tick(double dt) {
        input_.Frame(dt);
        if (!view_) return true;
        // The window shows the recorded screen, whatever size it was given meanwhile.
        engine::App& app = engine::App::Get();
        // Read before Show and set again after it, so the next input_.Frame runs at the recorded
        // size.
        const int width = app.screenWidth(), height = app.screenHeight();
        const bool open = view_->Show(input_.world());
        app.setScreenSize(width, height);
        return open;
    }

    // The first key found decides what the entry is: a frame with its own time, a hash, an HTTP
    // completion or a command. Anything else goes to HostInput::Apply, which says whether it knows
    // it.
    bool Play(const Recording::Entry& e, const Report& report, std::string& error) {
        const Json& v = e.value;
        auto fail = [&](const std::string& why) {
            error = name_ + " line " + std::to_string(e.line) + ": " + why;
            return false;
        };
        if (const auto dt = v.find("dt"); dt != v.end()) {
            if (!dt->is_number() || !(dt->get<double>() > 0.0))
                return fail("a frame time must be a number above 0");
            return Tick(dt->get<double>());
        }
        for (const char* kind : {"check", "end"}) {
            if (const auto h = v.find(kind); h != v.end()) {
                if (!h->is_string()) return fail(std::string(kind) + " needs a hash");
                endSeen_ = endSeen_ || std::string_view(kind) == "end";
                // A mismatch is reported and counted but does not stop the replay; the entry has
                // still been played.
                report(Check(endSeen_ ? "end" : "checkpoint", h->get<std::string>()));
                return true;
            }
        }
        if (v.contains("http")) {
            std::string what;
            engine::HttpResponse response;
            if (!ReadCompletion(v, what, response))
                return fail("an HTTP completion needs the request, its status and its body");
            // Without a ReplayHttp the completion is checked for its form and then dropped.
            if (http_) http_->Answer(what, std::move(response), e.line);
            return true;
        }
        if (const auto c = v.find("command"); c != v.end()) {
            if (!c->is_string()) return fail("a command is a line of text");
            commands_.Execute(c->get<std::string>(), e.line);
            return true;
        }
        std::string why;
        // fail runs just when Apply returns false, after Apply had its chance to fill `why`.
        return input_.Apply(v, why) || fail(why);
    }

    // The recording, the name and the input are references, so they must outlive the player, as
    // the locals of RunReplay do.
    const Recording& recording_;
    const std::string& name_;
    HostInput& input_;
    FrameView* view_;
    ReplayHttp* http_;
    std::ostringstream ignored_;  // what the replayed commands answer
    // Has to stay below ignored_: members are built in the order they are declared, and this one
    // is given that stream.
    ScriptDriver commands_;
    // Index of the first entry not yet played. It is kept between calls, which lets a script play
    // on in several steps.
    size_t next_ = 0;
    bool endSeen_ = false;
    int mismatches_ = 0;
};

std::string CheckLine(const Json& c) {
    std::string line = "frame " + std::to_string(c["frame"].get<long>()) + ": " +
                       c["hash"].get<std::string>() + " (" + c["kind"].get<std::string>();
    if (!c.contains("recorded")) return line + "; nothing recorded to compare)";
    // "match" can be read without a test because Check sets it together with "recorded". A good
    // line reads "frame 120: HASH (checkpoint matches)".
    if (c["match"].get<bool>()) return line + " matches)";
    return line + " MISMATCH: recorded " + c["recorded"].get<std::string>() + ")";
}

// The replay's data folder, gone with the replay.
struct ScratchFolder {
    // The process id keeps replays that run at the same time in separate folders.
    fs::path path = fs::temp_directory_path() / ("curbside-replay-" + std::to_string(getpid()));
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

int RunReplay(const AppOptions& options, const ReplayViewOpener& openView) {
    const std::string name = options.replay.string();
    Recording recording;
    std::string error;
    if (!Recording::Read(options.replay, recording, error)) {
        std::cerr << "curbside: " << error << "\n";
        return 2;
    }
    if (recording.tornLine) {
        std::cerr << "curbside: warning: " << name << " is cut short: its line "
                  << *recording.tornLine << " is torn; the replay plays to line "
                  << *recording.tornLine - 1 << "\n";
    }
    // Declared before the session, so it is destroyed after it and the folder is not removed under
    // a session still using it.
    ScratchFolder data;
    if (!recording.WriteDataFolder(data.path, error)) {
        std::cerr << "curbside: " << name << ": " << error << "\n";
        return 2;
    }
    engine::Log::SetStderrEnabled(false);
    // Made but not yet opened: this sets the assets folder that the content hash below is taken
    // from.
    AppSession session(recording.Settings(options.assetsDir, data.path));
    const std::string content = ContentHash(engine::App::Get().assetsFolder());
    const std::string recorded = recording.header.value("assets", "");
    if (content != recorded) {
        std::cerr << "curbside: " << name << " was recorded with other content (assets hash "
                  << recorded << "; " << engine::App::Get().assetsFolder().string() << " has "
                  << content << "): it would not replay the same, so it is not played\n";
        return 2;
    }
    // The recorded start; a window host delivers its own size as an entry.
    const Json screen = recording.header.value("screen", Json::array());
    // The size is tested before the elements are indexed. Without two whole numbers the app's
    // current size is used.
    const bool sized =
        screen.size() == 2 && screen[0].is_number_integer() && screen[1].is_number_integer();
    const int width = sized ? screen[0].get<int>() : engine::App::Get().screenWidth();
    const int height = sized ? screen[1].get<int>() : engine::App::Get().screenHeight();
    const std::unique_ptr<FrameView> view = openView ? openView(width, height) : nullptr;
    // Comes after the view is opened, so that whatever size the opening left, the session starts
    // with the recorded one.
    engine::App::Get().setScreenSize(width, height);
    // From the first request of the launch on.
    std::optional<ReplayHttp> http;
    // Version 1 recordings hold no completions. With the tap in place their requests would all
    // wait and then fail, so they get none.
    if (recording.header.value("curbside-replay", 0) >= 2) http.emplace();
    if (!session.Open()) return 2;
    HostInput input(session);
    Player player(recording, name, input, view.get(), http ? &*http : nullptr);

    if (options.script) {
        std::ifstream file;
        std::istream* in = OpenScript(*options.script, file);
        if (!in) return 2;
        ScriptDriver driver(session, std::cout, view.get());
        driver.AddCommand("replay-to", [&](const std::vector<std::string>& args) {
            long frame = 0;
            const bool toEnd = args.size() == 1 && args[0] == "end";
            if (args.size() != 1 || (!toEnd && (!ParseNumber(args[0], frame) || frame < 0)))
                throw std::runtime_error("usage: replay-to FRAME|end");
            // The replay cannot go back, but asking for the frame it already stands at is allowed.
            if (!toEnd && frame < input.frame()) {
                throw std::runtime_error("the replay stands at frame " +
                                         std::to_string(input.frame()) + " already");
            }
            Json checks = Json::array();
            std::string why;
            // A closed view also gives false, with `why` empty. That is no script error: the
            // answer is returned as usual and "finished" tells whether entries remain.
            if (!player.PlayTo(
                    toEnd ? std::nullopt : std::optional<long>(frame),
                    [&](const Json& c) { checks.push_back(c); }, why) &&
                !why.empty()) {
                throw std::runtime_error(why);
            }
            // "checkpoints" holds those of this call, "mismatches" the count since the replay
            // began.
            return Json{{"frame", input.frame()},
                        {"finished", player.finished()},
                        {"checkpoints", std::move(checks)},
                        {"mismatches", player.mismatches()}};
        });
        const int result = driver.Run(*in);
        // A script that ran well still ends with 1 if a hash differed, even when the script itself
        // did not look at it.
        return result != 0 || player.mismatches() ? 1 : 0;
    }

    const bool played = player.PlayTo(
        std::nullopt, [](const Json& c) { std::cout << CheckLine(c) << std::endl; }, error);
    // Tests the message rather than `played`, because a closed view stops the replay without being
    // an error.
    if (!error.empty()) {
        std::cerr << "curbside: " << error << "\n";
        return 2;
    }
    // For a recording that stopped without its end line, such as a torn one. The empty second
    // argument means nothing is compared, and a replay cut off by closing the view prints no final
    // hash.
    if (played && !player.endSeen()) std::cout << CheckLine(player.Check("end", {})) << std::endl;
    return player.mismatches() ? 1 : 0;
}

}  // namespace app
