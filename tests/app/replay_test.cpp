// Recordings through the executable: a driver or bot session recorded with --record replays to
// the hashes it recorded, a script stops the replay where it wants, a file cut short plays to its
// last whole line, and a damaged, foreign or newer file is refused with a clear line. A session
// whose HTTP answers came when a slow network let them replays to its hashes without a network.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_session.h"
#include "app/desktop/virtual_display.h"
#include "app/replay.h"
#include "app/script_driver.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/net/http.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Zero to four bytes cover each remainder of a division by three: none left gives no padding, one
// left gives "==" and two give "=".
TEST(Base64, EncodesAndDecodesEveryLengthAndRefusesWhatIsNotBase64) {
    const std::pair<const char*, const char*> known[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    for (const auto& [bytes, text] : known) {
        EXPECT_EQ(app::EncodeBase64(bytes), text);
        // Compared with a std::string, so that the empty text has to decode to an empty value and
        // not to a refusal.
        EXPECT_EQ(app::DecodeBase64(text), std::string(bytes)) << text;
    }
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // 256 bytes are 85 groups of three and one more, so every byte value, zero included, goes
    // through and the text ends in "==".
    EXPECT_EQ(app::DecodeBase64(app::EncodeBase64(all)), all);
    // In turn: a length not divisible by four, a single digit before the padding, padding in the
    // middle, a character outside the alphabet, padding first, and a digit after padding.
    for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9*", "=Zm9", "Zm=v"})
        EXPECT_FALSE(app::DecodeBase64(bad)) << bad;
}

// std::getline drops the line ends and yields no empty line after a final one, so Joined gives
// back the same text when it ended in a newline.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";
    return text;
}

// The search goes on one character after each hit, so overlapping hits count: "aa" is twice in
// "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Level 3 from a data folder that holds the progress already: the consent, the start-up ad,
// a drive, the network off, a stored value, a restart.
const char* const kSession =
    "wait-for ConsentDialogue/Panel/AgeSlider\n"
    "slide AgeSlider 18\n"
    "click ConsentButton\n"
    "wait 3\n"
    "ad close\n"
    "wait-for Canvas/MainScreen/HoldArea\n"
    "step 1\n"
    "press\n"
    "wait 3\n"
    "release\n"
    "state\n"
    "net off\n"
    "pref set Cash int 500\n"
    "wait 2\n"
    "state\n"
    "restart\n"
    "wait 6\n"
    "state\n";

// Runs the built executable through the shell. Folder() is shared by the whole test process and
// holds the one recorded session, while test_ belongs to a single test and takes the files which
// that test changes or writes.
class ReplayTest : public ::testing::Test {
  protected:
    // The script goes in on standard input through a numbered file, so a later run does not
    // overwrite the script of an earlier one. Without a script nothing is redirected.
    static desktop_test::Run Curbside(const std::string& args, const std::string& script = {}) {
        static int scripts = 0;
        std::string input;
        if (!script.empty()) {
            const fs::path file = Folder() / ("script-" + std::to_string(++scripts) + ".txt");
            test::WriteFile(file, script);
            input = " < '" + file.string() + "'";
        }
        return desktop_test::Shell("'" + std::string(CURBSIDE_EXE) + "' " + args + input);
    }
    static std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }
    static const fs::path& Folder() {
        static test::TempFolder folder;
        return folder.path();
    }
    // The driver's state hashes of a run's output.
    static std::vector<std::string> StateHashes(const std::string& output) {
        std::vector<std::string> hashes;
        for (const auto& line : Lines(output)) {
            // The output mixes plain lines with JSON answers, and Json::parse would throw on a
            // plain one.
            if (line.empty() || line[0] != '{') continue;
            const Json j = Json::parse(line);
            if (j.value("command", "") == "state") hashes.push_back(j["hash"]);
        }
        return hashes;
    }

    // kSession run twice from the same data folder, once recorded: made once for every test.
    struct Runs {
        desktop_test::Run plain, recorded;
    };
    // The function-local static runs the lambda once, on the first call from any test; later tests
    // in the process reuse its two runs and the file session.jsonl.
    static const Runs& Session() {
        static const Runs runs = [] {
            const fs::path start = Folder() / "start";
            Curbside("--headless --script - --data-dir " + Quoted(start),
                     "pref set LevelNum int 2\npref set LevelNumText int 2\n");
            // Both copies are taken before either run, because a run writes to its own data folder
            // (the script sets Cash): a second run in the same folder would start from another
            // state.
            fs::copy(start, Folder() / "plain", fs::copy_options::recursive);
            fs::copy(start, Folder() / "recorded", fs::copy_options::recursive);
            Runs r;
            r.plain = Curbside("--headless --script - --data-dir " + Quoted(Folder() / "plain"),
                               kSession);
            r.recorded =
                Curbside("--headless --script - --data-dir " + Quoted(Folder() / "recorded") +
                             " --record " + Quoted(Folder() / "session.jsonl"),
                         kSession);
            return r;
        }();
        return runs;
    }
    // Session() goes first so that the file exists whichever test asks for it, alone or in any
    // order.
    static fs::path Recording() {
        Session();
        return Folder() / "session.jsonl";
    }

    // A copy of the recording changed by `edit`, replayed.
    desktop_test::Run ReplayEdited(const std::function<void(std::vector<std::string>&)>& edit,
                                   const std::string& more = "--headless") {
        std::vector<std::string> lines = Lines(test::ReadFile(Recording()));
        edit(lines);
        const fs::path file = test_ / "edited.jsonl";
        test::WriteFile(file, Joined(lines));
        return Curbside(more + " --replay " + Quoted(file));
    }

    test::TempFolder test_;
};

// Three comparisons build on each other: the recorded run against the plain one, the kinds of
// entry in the file against the script, and the replay's checkpoints against those in the file.
TEST_F(ReplayTest, ARecordedDriverSessionReplaysToTheHashesItRecorded) {
    const Runs& runs = Session();
    ASSERT_EQ(runs.recorded.status, 0) << runs.recorded.output;
    // Recording changes nothing of the run.
    EXPECT_EQ(StateHashes(runs.recorded.output), StateHashes(runs.plain.output));
    // kSession asks for `state` three times; without this count two empty lists would pass as
    // equal.
    ASSERT_EQ(StateHashes(runs.plain.output).size(), 3u) << runs.plain.output;

    const std::string lines = test::ReadFile(Recording());
    for (const char* kind :
         {"\"slide\":", "\"touch\":\"press\"", "\"touch\":\"release\"", "\"ad\":\"close\"",
          "\"net\":\"off\"", "\"command\":\"pref set Cash int 500\"", "\"command\":\"restart\"",
          "\"data\":{\"", "\"end\":"}) {
        EXPECT_NE(lines.find(kind), std::string::npos) << kind << " not recorded";
    }
    // Neither a script nor a data folder is passed: the input and the starting state have to come
    // from the recording.
    const desktop_test::Run replay = Curbside("--headless --replay " + Quoted(Recording()));
    EXPECT_EQ(replay.status, 0) << replay.output;
    // The expected number is read from the file, so a checkpoint that the replay skipped shows as
    // a difference.
    const size_t checks = Count(lines, "\"check\":");
    EXPECT_GE(checks, 3u);  // one per `state`, and one every few seconds
    EXPECT_EQ(Count(replay.output, "(checkpoint matches)"), checks) << replay.output;
    EXPECT_EQ(Count(replay.output, "(end matches)"), 1u) << replay.output;
}

// The step back from 250 to 100 is refused without ending the script. The replay then runs to its
// end without a mismatch, and the exit status is still 1 because one command failed.
TEST_F(ReplayTest, AScriptInspectsTheReplayAtAChosenFrame) {
    const desktop_test::Run run = Curbside("--headless --script - --replay " + Quoted(Recording()),
                                           "replay-to 250\nstate\nreplay-to 100\nreplay-to end\n");
    EXPECT_EQ(run.status, 1) << run.output;  // the step back fails
    std::vector<Json> answers;
    for (const auto& line : Lines(run.output)) {
        if (!line.empty() && line[0] == '{') answers.push_back(Json::parse(line));
    }
    ASSERT_EQ(answers.size(), 4u) << run.output;
    EXPECT_EQ(answers[0]["frame"], 250);
    EXPECT_EQ(answers[0]["finished"], false);
    EXPECT_EQ(answers[1]["frame"], 250);
    EXPECT_EQ(answers[1]["scene"], "Game");
    EXPECT_EQ(answers[2]["error"], "line 3: the replay stands at frame 250 already");
    EXPECT_EQ(answers[3]["finished"], true);
    EXPECT_EQ(answers[3]["mismatches"], 0);
    EXPECT_GE(answers[3]["checkpoints"].size(), 3u);
}

TEST_F(ReplayTest, AFileCutShortMidLinePlaysToItsLastWholeLine) {
    const std::string text = test::ReadFile(Recording());
    std::vector<std::string> lines = Lines(text);
    ASSERT_GT(lines.size(), 6u);
    // A crash while the line before the last was written.
    const size_t torn = lines.size() - 2;
    size_t cut = 0;
    for (size_t i = 0; i < torn; ++i)
        cut += lines[i].size() + 1;
    cut += lines[torn].size() / 2;
    const fs::path file = test_ / "cut.jsonl";
    test::WriteFile(file, text.substr(0, cut));

    const desktop_test::Run replay = Curbside("--headless --replay " + Quoted(file));
    EXPECT_EQ(replay.status, 0) << replay.output;
    EXPECT_NE(replay.output.find("is cut short: its line " + std::to_string(torn + 1) +
                                 " is torn; the replay plays to line " + std::to_string(torn)),
              std::string::npos)
        << replay.output;
    // The last whole line's frame is where the replay has to stop. The end of the recording went
    // with the cut, so the final output line has no hash to compare with.
    const long lastFrame = Json::parse(lines[torn - 1])["f"];
    const std::vector<std::string> out = Lines(replay.output);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind("frame " + std::to_string(lastFrame) + ": ", 0), 0u)
        << replay.output;
    EXPECT_NE(out.back().find("nothing recorded to compare"), std::string::npos) << out.back();
    EXPECT_EQ(replay.output.find("MISMATCH"), std::string::npos) << replay.output;
}

struct Refusal {
    const char* name;
    std::function<void(std::vector<std::string>&)> edit;
    int status;
    std::string says;
};

// ReplayTest is a testing::Test already, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class ReplayRefusalTest : public ReplayTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ReplayRefusalTest, SaysWhyWithItsStatus) {
    const desktop_test::Run run = ReplayEdited(GetParam().edit);
    EXPECT_EQ(run.status, GetParam().status) << run.output;
    EXPECT_NE(run.output.find(GetParam().says), std::string::npos) << run.output;
}

// The header is the first line of the file. dump() writes the keys in sorted order, so their order
// may change, which has no meaning in JSON.
void EditHeader(std::vector<std::string>& lines, const char* key, const Json& value) {
    Json header = Json::parse(lines[0]);
    header[key] = value;
    lines[0] = header.dump();
}

const Refusal kRefusals[] = {
    {"DamagedLine", [](auto& l) { l[3] = l[3].substr(0, l[3].size() - 3) + "oops"; }, 2,
     "line 4 is damaged: line 1, column"},
    {"FrameGoingBack", [](auto& l) { l[3] = "{\"f\":0,\"net\":\"on\"}"; }, 2,
     "line 4 is damaged: no frame"},
    {"UnknownEntry", [](auto& l) { l[3] = "{\"f\":15,\"jump\":true}"; }, 2,
     "line 4: not an input entry"},
    {"OtherContent", [](auto& l) { EditHeader(l, "assets", "0123456789abcdef"); }, 2,
     "was recorded with other content (assets hash 0123456789abcdef;"},
    {"NewerVersion", [](auto& l) { EditHeader(l, "curbside-replay", app::kReplayVersion + 1); }, 2,
     "has format version " + std::to_string(app::kReplayVersion + 1) +
         "; this build plays versions up to " + std::to_string(app::kReplayVersion)},
    {"NotARecording", [](auto& l) { l[0] = "{\"seed\":1}"; }, 2, "is not a recording"},
    {"OtherCheckpoint",
     [](auto& l) {
         // Only the first checkpoint is altered: one wrong hash among several has to be enough for
         // a mismatch.
         for (auto& line : l) {
             if (line.find("\"check\":") == std::string::npos) continue;
             Json j = Json::parse(line);
             j["check"] = "0000000000000000";
             line = j.dump();
             break;
         }
     },
     1, "MISMATCH: recorded 0000000000000000"},
};

// gtest builds test names from these, so a row's name has to be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Recordings, ReplayRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Here the bot and not a script makes the input. Its data folder is new, so the start-up steps,
// such as the slider, have to be in the recording too.
TEST_F(ReplayTest, ARecordedBotSessionReplaysToTheSameHash) {
    const fs::path file = test_ / "bot.jsonl";
    const desktop_test::Run bot =
        Curbside("--autoplay 1 --data-dir " + Quoted(test_ / "data") + " --record " + Quoted(file));
    ASSERT_EQ(bot.status, 0) << bot.output;
    const std::string lines = test::ReadFile(file);
    for (const char* kind : {"\"touch\":\"press\"", "\"ad\":", "\"slide\":", "\"end\":"})
        EXPECT_NE(lines.find(kind), std::string::npos) << kind << " not recorded";
    const desktop_test::Run replay = Curbside("--headless --replay " + Quoted(file));
    EXPECT_EQ(replay.status, 0) << replay.output;
    EXPECT_NE(replay.output.find("(end matches)"), std::string::npos) << replay.output;
    EXPECT_EQ(replay.output.find("MISMATCH"), std::string::npos) << replay.output;
}

// A network that answers on the main thread's clock: the first request after `firstSeconds`,
// every later one after a frame or two, each with `document`. It stands for a slow connection:
// what arrives when is the network's choice, not the game's.
class SlowTransport final : public engine::HttpBackend {
  public:
    SlowTransport(double firstSeconds, std::string document)
        : firstSeconds_(firstSeconds), document_(std::move(document)) {}
    // Returns before there is an answer: the completion runs later from the main thread's queue.
    // Each posted task owns a copy of the document, since later requests need it as well. 0.03 s
    // is just under two frames of 1/60 s.
    void Start(uint64_t, engine::HttpRequest, Completion done) override {
        const double latency = started_++ == 0 ? firstSeconds_ : 0.03;
        engine::MainThread::PostAfter(latency, [done = std::move(done), body = document_] {
            engine::HttpResponse response;
            response.status = 200;
            response.body = body;
            done(std::move(response));
        });
    }
    // An answer that is posted already is not withdrawn, so its completion still runs.
    void Cancel(uint64_t) override {}

  private:
    double firstSeconds_;
    std::string document_;
    int started_ = 0;
};

// A fresh launch recorded in-process against an http:// remote configuration whose first answer
// takes 2.5 s to come.
class ReplayHttpTest : public ReplayTest {
  protected:
    // Runs in this process, where a transport can be put in from code, rather than through
    // Curbside(). The steps build on each other: session, transport, recorder, and the driver's
    // input joined to the recorder before the script runs.
    fs::path RecordSlowSession() {
        engine::Log::SetStderrEnabled(false);
        app::AppSession::Settings settings;
        settings.dataDir = test_ / "data";
        // The .invalid top-level domain is reserved and never resolves, so a real network could
        // not supply the answer.
        settings.remoteConfigSource = "http://config.invalid/remote_config.json";
        app::AppSession session(settings);
        engine::Http::SetBackend(
            std::make_unique<SlowTransport>(2.5, "{\"banner\": 0, \"interstitial\": 1}"));
        const fs::path file = test_ / "slow.jsonl";
        std::ostringstream answers;
        app::ScriptDriver driver(session, answers);
        std::string error;
        const auto recorder = app::ReplayRecorder::Start(file, session, "script", error);
        // EXPECT and not ASSERT: an ASSERT returns without a value, which a function returning a
        // path cannot do.
        EXPECT_TRUE(recorder) << error;
        driver.input().SetRecorder(recorder.get());
        // 16 s of game time leave room for the first answer after about 2.5 s and the polls that
        // follow it; `state` then adds a checkpoint.
        std::istringstream script("wait 16\nstate\n");
        EXPECT_EQ(driver.Run(script), 0) << answers.str();
        // Finished while the recorder is still attached, then detached: the recorder is destroyed
        // before the driver, whose input would otherwise keep a dangling pointer.
        app::FinishRecording(driver.input(), recorder.get());
        driver.input().SetRecorder(nullptr);
        engine::Http::Shutdown();
        return file;
    }
};

// The replay is a separate process without SlowTransport, so the answers have to come from the
// `http` entries in the file.
TEST_F(ReplayHttpTest, ALateRemoteConfigReplaysToTheRecordedHashesWithoutANetwork) {
    const fs::path file = RecordSlowSession();
    const std::vector<std::string> lines = Lines(test::ReadFile(file));
    // The first answer and the polls after it, with a checkpoint after them.
    long first = -1, lastCheck = -1;
    size_t answers = 0;
    for (const auto& line : lines) {
        const Json j = Json::parse(line);
        if (j.contains("check")) lastCheck = j["f"];
        if (!j.contains("http")) continue;
        EXPECT_EQ(j["http"], "GET http://config.invalid/remote_config.json") << line;
        EXPECT_EQ(j["status"], 200) << line;
        EXPECT_EQ(j["body"], "{\"banner\": 0, \"interstitial\": 1}") << line;
        if (first < 0) first = j["f"];
        ++answers;
    }
    // At least the slow answer and two polls. A checkpoint after the first answer is needed, since
    // earlier hashes could not show whether the answer had any effect.
    EXPECT_GE(answers, 3u) << test::ReadFile(file);
    EXPECT_GT(lastCheck, first) << test::ReadFile(file);

    const desktop_test::Run replay = Curbside("--headless --replay " + Quoted(file));
    EXPECT_EQ(replay.status, 0) << replay.output;
    EXPECT_EQ(Count(replay.output, "(checkpoint matches)"),
              Count(test::ReadFile(file), "\"check\":"))
        << replay.output;
    EXPECT_EQ(Count(replay.output, "(end matches)"), 1u) << replay.output;
}

// The counterpart of the test above: it shows that the recorded answers shape the hashes, so a
// match there depends on them.
TEST_F(ReplayHttpTest, WithoutTheRecordedCompletionsTheReplayDoesNotMatch) {
    const fs::path file = RecordSlowSession();
    std::vector<std::string> lines = Lines(test::ReadFile(file));
    // With its quotes and colon the pattern finds the key of an entry, not an address that begins
    // with http.
    std::erase_if(lines, [](const std::string& l) { return l.find("\"http\":") != l.npos; });
    const fs::path stripped = test_ / "stripped.jsonl";
    test::WriteFile(stripped, Joined(lines));
    const desktop_test::Run replay = Curbside("--headless --replay " + Quoted(stripped));
    // 1 and not 2: the file is still well formed and plays, but its hashes differ.
    EXPECT_EQ(replay.status, 1) << replay.output;
    EXPECT_NE(replay.output.find("MISMATCH"), std::string::npos) << replay.output;
}

}  // namespace
