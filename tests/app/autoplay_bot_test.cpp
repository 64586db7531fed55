/*
 * Plays the autoplay bot against real app sessions whose data lives in a temporary folder, and
 * checks its status, its printed report and the outcome of a first try. Five of the six tests go
 * through one helper that opens a session, lets the test alter the starting state and then runs
 * the bot. The report goes to a string stream, which the tests split into lines: one for each
 * level, then the summary.
 */
#include "app/autoplay_bot.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/app_session.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "support/temp_folder.h"

namespace {

class AutoplayBotTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::Log::SetStderrEnabled(false); }
    // An error line in the captured log counts as a broken invariant, so one left behind here
    // could fail the next test's run.
    void TearDown() override { engine::Log::ClearCaptured(); }

    int Play(int levels, float clearance = app::AutoplayBot::DefaultClearance) {
        app::AppSession::Settings s;
        s.dataDir = data_.path();
        app::AppSession session(s);
        EXPECT_TRUE(session.Open());
        // The hook runs once the session is open and before the bot exists, so the bot starts from
        // the preferences or log lines it leaves.
        if (setUp_) setUp_();
        app::AutoplayBot bot(session, out_, progress_);
        bot.setClearance(clearance);
        return bot.Run(levels);
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(out_.str());
        // A newline at the end of the report adds no empty line, so the last element is the
        // summary.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    test::TempFolder data_;
    std::ostringstream out_, progress_;
    std::function<void()> setUp_;
};

TEST_F(AutoplayBotTest, PlaysLevelsFromAFreshInstallWithOneLineEachAndASummary) {
    EXPECT_EQ(Play(3), 0) << out_.str();
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u) << out_.str();
    // rfind with position 0 returns 0 only when the line starts with the text, so this is a prefix
    // check.
    EXPECT_EQ(lines[0].rfind("level   1  Levels/Level0   won", 0), 0u) << lines[0];
    EXPECT_EQ(lines[2].rfind("level   3  Levels/Level2   won (2x)", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("summary: 3 of 3 levels won, 1 with the doubled reward", 0), 0u)
        << lines[3];
    EXPECT_NE(lines[3].find("cash 250"), std::string::npos) << lines[3];
}

TEST_F(AutoplayBotTest, ContinuesFromTheStoredProgress) {
    {
        // This session ends with the block, and Play then opens another on the same folder, so the
        // two numbers must survive on disk.
        app::AppSession::Settings s;
        s.dataDir = data_.path();
        app::AppSession session(s);
        ASSERT_TRUE(session.Open());
        // Both values count from zero: LevelNum 4 picks Levels/Level4, and LevelNumText 4 is
        // printed as level 5.
        engine::Prefs::SetInt("LevelNum", 4);
        engine::Prefs::SetInt("LevelNumText", 4);
    }
    EXPECT_EQ(Play(1), 0) << out_.str();
    EXPECT_EQ(Lines().front().rfind("level   5  Levels/Level4   won", 0), 0u) << out_.str();
}

TEST_F(AutoplayBotTest, ABlindDriverCrashesRevivesAndRetriesUntilItWins) {
    // Level 8 is one that a driver who never looks at the traffic wins on a later try.
    setUp_ = [] { engine::Prefs::SetInt("LevelNum", 7); };
    EXPECT_EQ(Play(1, 0.f), 0) << out_.str();
    const auto lines = Lines();
    EXPECT_EQ(lines.front().rfind("level   1  Levels/Level7   won       tries 2  revives 1", 0), 0u)
        << lines.front();
    // The summary counts retries, not tries: two tries are one retry.
    EXPECT_NE(lines.back().find("1 revives, 1 retries"), std::string::npos) << lines.back();
}

// The first try of level 6 ends at the first win or crash, whoever drives: the bot wins it, a
// driver who never looks crashes, and so does one whose finger follows its eyes 2 s late.
TEST_F(AutoplayBotTest, TheFirstTryEndsAtTheFirstWinOrCrashAndSlowHandsCrash) {
    using Outcome = app::AutoplayBot::Outcome;
    struct Case {
        const char* driver;
        float clearance;
        double reactionSeconds;
        Outcome outcome;
    };
    for (const Case& c : {Case{"careful", app::AutoplayBot::DefaultClearance, 0.0, Outcome::Won},
                          Case{"blind", 0.f, 0.0, Outcome::Lost},
                          Case{"slow", app::AutoplayBot::DefaultClearance, 2.0, Outcome::Lost}}) {
        // A folder for each case keeps the progress of one driver from the next.
        test::TempFolder data;
        app::AppSession::Settings s;
        s.dataDir = data.path();
        app::AppSession session(s);
        ASSERT_TRUE(session.Open());
        engine::Prefs::SetInt("LevelNum", 5);
        app::AutoplayBot bot(session, out_, progress_);
        bot.setClearance(c.clearance);
        bot.setReflexes(
            {app::AutoplayBot::DefaultLookAheadSeconds, c.reactionSeconds, 0.0, 0.0, 1});
        EXPECT_EQ(bot.PlayFirstTry(), c.outcome) << c.driver;
    }
}

TEST_F(AutoplayBotTest, ABrokenInvariantEndsTheRunWithAFailure) {
    // The value is already negative when the bot starts, so the run returns 1 instead of playing
    // its two levels to a normal end.
    setUp_ = [] { engine::Prefs::SetInt("Cash", -5); };
    EXPECT_EQ(Play(2), 1);
    EXPECT_NE(out_.str().find("invariant broken: cash below 0: -5"), std::string::npos)
        << out_.str();
}

TEST_F(AutoplayBotTest, AnErrorLineInTheLogIsABrokenInvariant) {
    setUp_ = [] { engine::Log::Error("something went wrong"); };
    EXPECT_EQ(Play(1), 1);
    EXPECT_NE(out_.str().find("invariant broken: an error line in the log: something went wrong"),
              std::string::npos)
        << out_.str();
}

}  // namespace
