// The curbside executable as a black box: a script in, JSON lines and an exit status out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/temp_folder.h"

namespace {

using Json = nlohmann::json;

// The status stays -1 when the shell could not be started or did not exit normally, so it cannot
// be mistaken for an exit status, which is 0 or more.
struct Result {
    int status = -1;
    std::vector<Json> answers;
    std::string output;
};

// Each test gets a temporary folder that holds its script and its data. Runs within one test share
// the data folder, so a second run finds what the first one stored unless the test removes it.
class CurbsideExeTest : public ::testing::Test {
  protected:
    // Runs curbside with `args` (shell words of our own making) and `script` on standard input.
    Result Run(const std::string& args, const std::string& script = "") {
        // The file is written even for an empty script, so a run without one reads an immediate
        // end of input instead of the test program's own standard input.
        const auto scriptFile = folder_ / "script.txt";
        std::ofstream(scriptFile) << script;
        // The single quotes keep paths with spaces in one piece. Standard error is dropped, so the
        // output holds only what goes to standard output.
        const std::string command = std::string("'") + CURBSIDE_EXE + "' " + args + " < '" +
                                    scriptFile.string() + "' 2>/dev/null";
        Result r;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return r;
        char buf[4096];
        // Reads up to the end of the output before waiting for the process, since a child with
        // more to write than the pipe holds would otherwise block and never exit.
        while (size_t n = std::fread(buf, 1, sizeof buf, pipe))
            r.output.append(buf, n);
        const int status = ::pclose(pipe);
        // pclose gives a wait status, not an exit status: an exit with 1 has to be unpacked to
        // compare equal to 1.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);) {
            // Plain text, such as the autoplay report, is kept in the output alone. A line that
            // starts with a brace but is not valid JSON throws and fails the test.
            if (!line.empty() && line[0] == '{') r.answers.push_back(Json::parse(line));
        }
        return r;
    }
    std::string DataDir() const { return "--data-dir '" + (folder_ / "data").string() + "'"; }

    test::TempFolder folder_;
};

TEST_F(CurbsideExeTest, AnswersEveryLineAndFailsAtTheEndAfterABadOne) {
    const Result r = Run("--headless --script - " + DataDir(), "step 2\nfly away\nstate\n");
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.answers.size(), 3u) << r.output;
    EXPECT_TRUE(r.answers[0]["ok"]);
    // The bad line gets an answer of its own in its place, so the answers keep the order of the
    // script's lines.
    EXPECT_EQ(r.answers[1]["error"], "line 2: unknown command 'fly'");
    EXPECT_EQ(r.answers[2]["scene"], "Splash");
    // Both frames come from "step 2": neither the bad line nor the query moves the game on.
    EXPECT_EQ(r.answers[2]["frame"], 2);
}

TEST_F(CurbsideExeTest, ReadsAScriptFileWithTheFrameTimeGiven) {
    const auto file = folder_ / "run.txt";
    std::ofstream(file) << "wait 1\n";
    const Result r = Run("--headless --dt 0.05 --script '" + file.string() + "' " + DataDir());
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.answers.size(), 1u) << r.output;
    // One second at 0.05 s a frame is 20 frames.
    EXPECT_EQ(r.answers[0]["frame"], 20);
}

TEST_F(CurbsideExeTest, SameScriptAndSeedGiveTheSameHashInTwoProcesses) {
    const std::string script = "wait 4\nstate\n";
    const Result a = Run("--headless --seed 7 --script - " + DataDir(), script);
    // The second process must start from a fresh install as the first did, or the progress stored
    // by the first could change the state and its hash.
    std::filesystem::remove_all(folder_ / "data");
    const Result b = Run("--headless --seed 7 --script - " + DataDir(), script);
    ASSERT_EQ(a.answers.size(), 2u) << a.output;
    ASSERT_EQ(b.answers.size(), 2u) << b.output;
    // Index 1 is the answer to "state"; index 0 belongs to "wait 4".
    EXPECT_EQ(a.answers[1]["hash"], b.answers[1]["hash"]);
}

TEST_F(CurbsideExeTest, RemoteSetWritesTheFileSource) {
    const auto source = folder_ / "remote.json";
    std::ofstream(source) << R"({"banner": 1, "interstitial": 1})";
    const Result r =
        Run("--headless --remote-config '" + source.string() + "' --script - " + DataDir(),
            "remote set banner 0\nremote set greeting hello there\n");
    EXPECT_EQ(r.status, 0) << r.output;
    std::ifstream in(source);
    const Json doc = Json::parse(in);
    // The banner is compared with a number, so a 0 stored as the text "0" would fail. The key that
    // was not set keeps its value, and the greeting takes the rest of its line, space included.
    EXPECT_EQ(doc["banner"], 0);
    EXPECT_EQ(doc["interstitial"], 1);
    EXPECT_EQ(doc["greeting"], "hello there");
}

TEST_F(CurbsideExeTest, InTheConsentRegionTheFormWaitsForTheAnswer) {
    const Result r = Run("--headless --consent-region eea --script - " + DataDir(),
                         "wait-for AgeSlider 5\nslide AgeSlider 18\nclick ConsentButton\nwait 2\n"
                         "state\nconsent accept\nwait 3\nstate\n");
    EXPECT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.answers.size(), 8u) << r.output;
    // The script has eight commands and so eight answers: index 4 is the state before the consent
    // is given, and index 7 the state three seconds after it.
    EXPECT_TRUE(r.answers[4]["ads"]["consentForm"]);
    EXPECT_FALSE(r.answers[7]["ads"]["consentForm"]);
    EXPECT_EQ(r.answers[7]["ads"]["shown"]["format"], "app_open") << "advertising started";
}

TEST_F(CurbsideExeTest, CrossPromotionStartsOnlyWithItsAddressAndAccount) {
    // Nothing listens on the discard port: the load is tried and fails, which is all this shows.
    const Result on =
        Run("--headless --cross-promotion-url http://127.0.0.1:9/promo.json "
            "--cross-promotion-account Tester --script - " +
                DataDir(),
            "wait 2\nlog\n");
    // Index 1 is the answer to "log". With fewer answers, at() throws and fails the test instead
    // of reading past the end.
    const std::string onLog = on.answers.at(1).dump();
    EXPECT_NE(onLog.find("CrossPromotion: Loading Data from server..."), std::string::npos)
        << onLog;

    // Starts the second run without anything the first one stored, so the missing account is the
    // only difference between them.
    std::filesystem::remove_all(folder_ / "data");
    const Result off =
        Run("--headless --cross-promotion-url http://127.0.0.1:9/promo.json "
            "--script - " +
                DataDir(),
            "wait 2\nlog\n");
    EXPECT_NE(off.answers.at(1).dump().find("cross promotion is idle"), std::string::npos);
}

TEST_F(CurbsideExeTest, AutoplayPrintsALinePerLevelAndASummary) {
    const Result r = Run("--headless --autoplay 2 " + DataDir());
    EXPECT_EQ(r.status, 0) << r.output;
    // The first line must open the output, so nothing may be printed before it. The later searches
    // begin with a newline to match only at the start of a line.
    EXPECT_EQ(r.output.rfind("level   1  Levels/Level0   won", 0), 0u) << r.output;
    EXPECT_NE(r.output.find("\nlevel   2  Levels/Level1   won"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nsummary: 2 of 2 levels won"), std::string::npos) << r.output;
}

// A scene file holding a number beyond double range fails to load with a line naming the file and
// the place, and the process goes on: without its first scene the app says it cannot start;
// without the game scene the splash stays.
struct DamagedScene {
    // The name of the scene file without its extension, which also becomes the name of the test
    // case.
    const char* scene;
    const char* script;
    int status;
};

class CurbsideDamagedSceneTest : public CurbsideExeTest,
                                 public ::testing::WithParamInterface<DamagedScene> {};

TEST_P(CurbsideDamagedSceneTest, FailsToLoadWithoutAborting) {
    const DamagedScene& c = GetParam();
    const auto assets = folder_ / "assets";
    // The damage is done to a copy, so the assets used by other tests stay whole.
    std::filesystem::copy(CURBSIDE_DEFAULT_ASSETS_DIR, assets,
                          std::filesystem::copy_options::recursive);
    const auto file = assets / "Scenes" / (std::string(c.scene) + ".json");
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    std::string scene = text.str();
    const size_t objects = scene.find("\"objects\": [");
    // Without this check a missing key would go unnoticed: npos + 12 wraps round to 11, and the
    // object would land in the wrong place.
    ASSERT_NE(objects, std::string::npos);
    // The searched text is 12 characters long, so the new object goes right after the bracket and
    // becomes element 0. Its trailing comma needs another object to follow. The text remains
    // well-formed JSON, and only the size of 1e999 is wrong.
    scene.insert(objects + 12, "{\"name\": \"Broken\", \"position\": [1e999, 0, 0]}, ");
    std::ofstream(file, std::ios::trunc) << scene;

    const Result r =
        Run("--headless --assets '" + assets.string() + "' --script - " + DataDir(), c.script);
    ASSERT_EQ(r.status, c.status) << r.output;
    // Without the first scene there is a single answer, the start error, and the script's "state"
    // gets none.
    if (c.status == 1) {
        ASSERT_EQ(r.answers.size(), 1u) << r.output;
        EXPECT_EQ(r.answers[0]["error"], "the app could not start");
        return;
    }
    ASSERT_EQ(r.answers.size(), 3u) << r.output;
    EXPECT_EQ(r.answers[1]["scene"], "Splash");
    const std::string log = r.answers[2].dump();
    EXPECT_NE(log.find("Malformed file " + file.string() +
                       " at line 2, column 51 "
                       "(/objects/0/position/0): number overflow parsing '1e999'"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Scene 'Game' could not be loaded"), std::string::npos) << log;
}

// The last argument names each case after its scene. GoogleTest needs these names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Scenes, CurbsideDamagedSceneTest,
                         ::testing::Values(DamagedScene{"Splash", "state\n", 1},
                                           DamagedScene{"Game", "wait 10\nstate\nlog\n", 0}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.scene); });

TEST_F(CurbsideExeTest, APlayersBatteryLeavesEachPlayersAnalyticsForTheReport) {
    const Result r = Run("--autoplay 1 --players 2 " + DataDir());
    EXPECT_EQ(r.status, 0) << r.output;
    // The players are reported in order, from the very start of the output.
    EXPECT_EQ(r.output.rfind("player 1: 1 of 1 levels won\nplayer 2: 1 of 1 levels won\n", 0), 0u)
        << r.output;
    for (const char* player : {"player-1", "player-2"}) {
        const std::string events = test::ReadFile(folder_ / "data" / player / "analytics.jsonl");
        // The quotes are part of the search, so only the whole event name matches, not a longer
        // one that contains it.
        EXPECT_NE(events.find("\"Level_1_Start\""), std::string::npos) << player;
        EXPECT_NE(events.find("\"Level_1_Win\""), std::string::npos) << player;
    }
}

struct BadCommandLine {
    const char* name;
    const char* args;
};

class CurbsideBadCommandLineTest : public CurbsideExeTest,
                                   public ::testing::WithParamInterface<BadCommandLine> {};

TEST_P(CurbsideBadCommandLineTest, ExitsWithStatusTwo) {
    // Status 2 sets a refused command line apart from status 1, which a failed script line or a
    // failed start gives. A process that dies without exiting shows as -1 and fails here too.
    EXPECT_EQ(Run(GetParam().args).status, 2);
}

// The cases cover unknown options, missing or unusable values, options that exclude each other,
// options that need another one, and files that cannot be opened. The args go to the shell as they
// stand, without a data folder added, so a case that needs one names it itself.
const BadCommandLine kBadCommandLines[] = {
    {"UnknownOption", "--fly"},
    {"MissingValue", "--headless --script"},
    {"ZeroFrameTime", "--headless --dt 0 --script -"},
    {"SeedNotANumber", "--headless --seed x --script -"},
    {"MissingScriptFile", "--headless --script /nonexistent/script.txt"},
    {"ScriptAndAutoplay", "--headless --script - --autoplay 3"},
    {"UnknownConsentRegion", "--headless --consent-region mars --script -"},
    {"PlayersWithoutAutoplay", "--players 3 --data-dir /tmp"},
    {"PlayersWithoutDataDir", "--autoplay 1 --players 3"},
    {"RecordAndReplay", "--headless --record /tmp/a.jsonl --replay /tmp/b.jsonl"},
    {"ReplayWithAutoplay", "--replay /tmp/b.jsonl --autoplay 1"},
    {"RecordAPlayersBattery", "--autoplay 1 --players 2 --data-dir /tmp --record /tmp/a.jsonl"},
    {"MissingRecording", "--headless --replay /nonexistent/recording.jsonl"},
    {"UnwritableRecording", "--headless --seconds 0 --record /nonexistent/recording.jsonl"},
};

INSTANTIATE_TEST_SUITE_P(Options, CurbsideBadCommandLineTest, ::testing::ValuesIn(kBadCommandLines),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
