/*
 * Checks that the analytics client reports its dependency check later on the main thread and
 * writes events as one JSON object per line. Time moves only when a test pumps the main-thread
 * queue, which also drives the periodic flush. The tests then read the file back and parse its
 * lines. Except for the one on DefaultInstance, they build their own client on a path in the
 * temporary folder, and destroying a client writes out what it still holds.
 */
#include "platform/analytics_client.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "support/files.h"
#include "support/fresh_run.h"
#include "support/main_thread_pump.h"
#include "support/temp_folder.h"

namespace {

using platform::AnalyticsClient;
using Status = AnalyticsClient::DependencyStatus;

// A last line without a newline counts too, a blank line counts as an entry, and a missing file
// gives an empty list. The line counts in the tests rely on this.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

using test::ReadFile;

class AnalyticsClientTest : public ::testing::Test {
  protected:
    // The order of the members matters: the run and the file path are built from the folder, and
    // in reverse order the run ends before the folder goes.
    test::TempFolder data_;
    test::FreshRun run_{data_.path()};
    std::filesystem::path file_ = data_ / std::string(AnalyticsClient::FileName);
};

TEST_F(AnalyticsClientTest, DependencyCheckCompletesLaterOnTheMainThread) {
    for (Status result :
         {Status::Available, Status::UnavailableOther, Status::UnavailableMissing}) {
        SCOPED_TRACE(AnalyticsClient::DependencyStatusName(result));
        AnalyticsClient client(file_);
        client.SetDependencyCheckResult(result);
        client.SetDependencyCheckLatency(0.3);
        std::optional<Status> reported;
        // The callback must not run inside this call, even though the result is already set.
        client.CheckAndFixDependenciesAsync([&](Status s) { reported = s; });
        EXPECT_FALSE(reported);
        test::PumpFor(0.2);
        EXPECT_FALSE(reported) << "before the latency has passed";
        // 0.2 and 0.2 seconds make 0.4, which is past the latency of 0.3.
        test::PumpFor(0.2);
        EXPECT_EQ(reported, result);
    }
    EXPECT_STREQ(AnalyticsClient::DependencyStatusName(Status::UnavailableOther),
                 "UnavailableOther");
}

TEST_F(AnalyticsClientTest, DestroyedClientDropsItsPendingCheck) {
    bool called = false;
    {
        AnalyticsClient client(file_);
        client.CheckAndFixDependenciesAsync([&](Status) { called = true; });
    }
    // The check was still pending when the client went out of scope. Pumping now shows that the
    // queue no longer calls back for it.
    test::PumpFor(1.0);
    EXPECT_FALSE(called);
}

TEST_F(AnalyticsClientTest, EventsReachTheFileWithinASecond) {
    AnalyticsClient& client = AnalyticsClient::DefaultInstance();
    EXPECT_EQ(client.file(), file_);
    client.LogEvent(AnalyticsClient::EventLogin);
    test::PumpFor(0.5);
    // Logged half a second after the first event, with a score too large for 32 bits. Both events
    // are still in memory at 0.5 seconds and must be in the file at 1.1.
    client.LogEvent(
        "Level_1_Start",
        {{"level", 1}, {"score", int64_t{1234567890123}}, {"ratio", 0.5}, {"car", "Car2"}});
    EXPECT_TRUE(ReadFile(file_).empty()) << "written before the flush tick";
    test::PumpFor(0.6);

    std::vector<std::string> lines = Lines(file_);
    ASSERT_EQ(lines.size(), 2u);
    nlohmann::json login = nlohmann::json::parse(lines[0]);
    nlohmann::json start = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(login["event"], "login");
    // An event without parameters still carries an empty object, so readers find "params" on every
    // line.
    EXPECT_EQ(login["params"], nlohmann::json::object());
    EXPECT_EQ(login["run"], client.runId());
    EXPECT_EQ(login["run"].get<std::string>().size(), 32u);
    EXPECT_EQ(login["time"].get<std::string>().size(), 24u);  // 2024-05-01T12:00:00.123Z
    EXPECT_EQ(start["event"], "Level_1_Start");
    // The list of pairs becomes a JSON object, and the comparison does not depend on the order of
    // the keys.
    EXPECT_EQ(
        start["params"],
        nlohmann::json({{"level", 1}, {"score", 1234567890123}, {"ratio", 0.5}, {"car", "Car2"}}));
}

TEST_F(AnalyticsClientTest, QuitAndFocusLossFlushAtOnce) {
    AnalyticsClient client(file_);
    client.LogEvent("a");
    // Nothing is pumped in this test, so only the focus and quit notifications can have caused the
    // writes.
    engine::App::Get().NotifyFocus(false);
    EXPECT_EQ(Lines(file_).size(), 1u);
    client.LogEvent("b");
    engine::App::Get().NotifyQuit();
    EXPECT_EQ(Lines(file_).size(), 2u);
}

TEST_F(AnalyticsClientTest, ManyEventsAreAllWholeLines) {
    {
        AnalyticsClient client(file_);
        for (int i = 0; i < 5000; ++i) {
            // Quotes, newlines and invalid UTF-8 must not split or break a line.
            client.LogEvent(i % 2 ? "plain" : "odd \"name\"\n\xff",
                            {{"i", i}, {"text", std::string("line\nbreak\xc3")}});
            // Pumping after events 0, 700 and so on up to 4900 spreads the writing over several
            // flushes. The last 99 events are left for the client's destruction.
            if (i % 700 == 0) test::PumpFor(1.0);
        }
    }
    std::vector<std::string> lines = Lines(file_);
    ASSERT_EQ(lines.size(), 5000u);
    for (size_t i = 0; i < lines.size(); ++i) {
        // With exceptions switched off a bad line gives a discarded value, so the failure can name
        // the line and show its text.
        nlohmann::json line = nlohmann::json::parse(lines[i], nullptr, false);
        ASSERT_FALSE(line.is_discarded()) << "line " << i << ": " << lines[i];
        // The index also proves that the events kept their order across the flushes.
        EXPECT_EQ(line["params"]["i"], static_cast<int>(i));
    }
}

TEST_F(AnalyticsClientTest, TornLastLineDoesNotSpoilTheNextOnes) {
    // One whole line and one cut off without its newline, as a run that ended in the middle of a
    // write would leave them.
    std::ofstream(file_, std::ios::binary) << "{\"event\":\"whole\"}\n{\"time\":\"2024-05-0";
    {
        AnalyticsClient client(file_);
        client.LogEvent("after");
        client.LogEvent("again");
    }
    std::vector<std::string> lines = Lines(file_);
    // The torn line, the whole one before it and two new ones make four. The client has to end the
    // torn line first, or "after" would be glued to it and lost to a parser.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "{\"time\":\"2024-05-0");
    EXPECT_EQ(nlohmann::json::parse(lines[2])["event"], "after");
    EXPECT_EQ(nlohmann::json::parse(lines[3])["event"], "again");

    // A run that starts on a whole file adds no blank line.
    {
        AnalyticsClient client(file_);
        client.LogEvent("third run");
    }
    // Four lines plus one. A newline added without need would count as a blank sixth line.
    EXPECT_EQ(Lines(file_).size(), 5u);
}

TEST_F(AnalyticsClientTest, CollectionSwitchedOffDropsEvents) {
    AnalyticsClient client(file_);
    client.SetAnalyticsCollectionEnabled(false);
    client.LogEvent("dropped");
    // Events logged while collection is off are discarded, not held back, so switching it on again
    // does not bring the first one out.
    client.SetAnalyticsCollectionEnabled(true);
    client.LogEvent("kept");
    client.Flush();
    std::vector<std::string> lines = Lines(file_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["event"], "kept");
}

TEST_F(AnalyticsClientTest, UnwritableFileIsOneErrorLine) {
    // The parent folder does not exist, so the file cannot be opened. Two events and two flushes
    // must still leave a single error line.
    AnalyticsClient client(data_ / "missing-folder" / "analytics.jsonl");
    client.LogEvent("a");
    client.Flush();
    client.LogEvent("b");
    client.Flush();
    EXPECT_EQ(engine::Log::ErrorCount(), 1);
    EXPECT_TRUE(engine::Log::Contains("Analytics: cannot open"));
}

}  // namespace
