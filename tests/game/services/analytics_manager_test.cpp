/*
 * Checks how AnalyticsManager starts up, filters event names and passes events on to the analytics
 * client. Tests create the manager in a simulated world, run time until start-up has finished or
 * failed, trigger events, then compare the captured log with the events the client received. Log
 * and sent events are separate records: clearing the log leaves the sent events in place, so some
 * tests compare counts or skip the login. Client settings such as latency or a failing result are
 * made before the manager is created, because start-up uses them.
 */
#include "game/services/analytics_manager.h"

#include <gtest/gtest.h>

#include "services_fixture.h"

namespace servicestest {
namespace {

using Env = AnalyticsManager::AnalyticsEnvironment;
using Status = AnalyticsClient::DependencyStatus;

class AnalyticsManagerTest : public ServicesTest {
  protected:
    // Runs the start-up until the service is initialised, then forgets its log lines.
    void Initialise(Env env) {
        MakeAnalytics(env);
        // The wait is limited to two simulated seconds. A failed ASSERT leaves just this helper,
        // so the calling test carries on after the failure is recorded.
        ASSERT_TRUE(RunUntil([] { return AnalyticsManager::FirebaseInitialized; }, 2.0));
        engine::Log::ClearCaptured();
    }
    // The names of the sent events other than the login.
    std::vector<std::string> SentNames() {
        std::vector<std::string> names;
        for (const auto& e : SentEvents()) {
            // Start-up sends a login of its own, which would otherwise upset the lists of names
            // the tests expect.
            if (e["event"] != AnalyticsClient::EventLogin) names.push_back(e["event"]);
        }
        return names;
    }
};

TEST_F(AnalyticsManagerTest, NameRules) {
    Initialise(Env::Release);
    const std::string forty(40, 'a');
    struct Case {
        std::string name;
        std::vector<std::string> specialLines;
        std::string sent;  // empty: refused
    };
    // Each case gives the name, the log lines for its special characters and the name sent. The
    // logged line ends with the character itself, so a space yields two trailing spaces. The limit
    // is 40: forty letters pass and one more is refused. Thirty-nine letters plus é also pass,
    // being 40 characters although 41 bytes in UTF-8.
    const std::vector<Case> cases = {
        {forty, {}, forty},
        {forty + "b", {}, ""},
        {"Level 1-Win:x",
         {"Special character found  ", "Special character found -", "Special character found :"},
         "Level_1_Win_x"},
        // Replacement does not change the length: 40 with specials goes, 41 does not.
        {std::string(39, 'a') + " ", {"Special character found  "}, std::string(39, 'a') + "_"},
        {std::string(40, 'a') + ":", {"Special character found :"}, ""},
        // Other characters pass unchanged; length counts characters, not bytes.
        {"Level_1!.é", {}, "Level_1!.é"},
        {std::string(39, 'a') + "é", {}, std::string(39, 'a') + "é"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Log::ClearCaptured();
        // Sent events pile up across the cases, so each case is measured against the count before
        // its trigger.
        const size_t sentBefore = SentNames().size();
        AnalyticsManager::TriggerFirebaseEvent(c.name);

        EXPECT_EQ(LinesStartingWith("Special character found"), c.specialLines);
        const bool tooLong = CountLines(
                                 "Error: Event Name exceed 40 characters, Firebase event will not "
                                 "trigger...") == 1;
        const auto names = SentNames();
        if (c.sent.empty()) {
            EXPECT_TRUE(tooLong);
            // The refusal has to be the single error logged; special-character lines may appear
            // beside it, as in the case with 40 letters and a colon.
            EXPECT_EQ(engine::Log::ErrorCount(), 1);
            EXPECT_TRUE(LinesStartingWith("Firebase Event Triggered").empty());
            EXPECT_EQ(names.size(), sentBefore);
        } else {
            EXPECT_FALSE(tooLong);
            EXPECT_EQ(CountLines("Firebase Event Triggered : " + c.sent), 1);
            ASSERT_EQ(names.size(), sentBefore + 1);
            EXPECT_EQ(names.back(), c.sent);
        }
    }
}

TEST_F(AnalyticsManagerTest, DevelopmentLogsPlainEventsAndSendsThoseWithParameters) {
    Initialise(Env::Development);
    AnalyticsManager::TriggerFirebaseEvent("Level_3_Start");
    const std::vector<std::string> expected = {
        "Firebase Event Triggered : Level_3_Start",
        "Could not report firebase Event in development environment..."};
    std::vector<std::string> lines;
    for (const auto& line : engine::Log::Captured())
        lines.push_back(line.text);
    // The whole log is compared, which fixes the order of the two lines and rules out others.
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(SentNames().empty());

    engine::Log::ClearCaptured();
    AnalyticsManager::TriggerFirebaseEvent("Shop Open", {{"car", 3}, {"screen", "main"}});
    EXPECT_EQ(CountLines("Firebase Event Triggered : Shop_Open"), 1);
    EXPECT_EQ(CountLines("Could not report firebase Event in development environment..."), 0);
    const auto events = SentEvents();
    // Stops the test here if nothing was sent, since calling back() on an empty list is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["event"], "Shop_Open");
    EXPECT_EQ(events.back()["params"], (nlohmann::json{{"car", 3}, {"screen", "main"}}));

    // The name rules hold for events with parameters as well.
    AnalyticsManager::TriggerFirebaseEvent(std::string(41, 'p'), {{"a", 1}});
    // The 41-letter name is refused even with parameters, so the earlier Shop_Open remains the
    // sole entry.
    EXPECT_EQ(SentNames(), std::vector<std::string>{"Shop_Open"});
}

TEST_F(AnalyticsManagerTest, ReleaseSendsPlainEventsWithoutTheDevelopmentLine) {
    Initialise(Env::Release);
    AnalyticsManager::TriggerFirebaseEvent("Level_1_Win");
    EXPECT_EQ(CountLines("Could not report firebase Event in development environment..."), 0);
    EXPECT_EQ(SentNames(), std::vector<std::string>{"Level_1_Win"});
}

TEST_F(AnalyticsManagerTest, NothingIsLoggedBeforeInitialisation) {
    MakeAnalytics(Env::Release);
    // A single frame begins start-up without completing it, which the next assertion confirms
    // before the calls are tried.
    world().Tick(1.0 / 60);
    ASSERT_FALSE(AnalyticsManager::FirebaseInitialized);
    engine::Log::ClearCaptured();

    AnalyticsManager::TriggerFirebaseEvent("Level 1 Start");
    // This name is too long and would log an error after start-up. An empty log shows that the
    // readiness check comes before the name rules.
    AnalyticsManager::TriggerFirebaseEvent(std::string(50, 'x'));
    AnalyticsManager::TriggerFirebaseEvent("Level_1_Start", {{"a", 1}});
    AnalyticsManager::AnalyticsLogin();
    EXPECT_TRUE(engine::Log::Captured().empty());
    EXPECT_TRUE(SentEvents().empty());
}

TEST_F(AnalyticsManagerTest, StartUpRaisesTheNotificationThenLogsTheLoginOnce) {
    // With the 0.1 s delay, a 0.2 s check puts the notification at 0.3 s at the earliest, so
    // nothing may be raised after 0.25 s.
    AnalyticsClient::DefaultInstance().SetDependencyCheckLatency(0.2);
    MakeAnalytics(Env::Development);
    std::vector<std::string> journal;
    AnalyticsManager::OnFirebaseInitialized->Add([&] {
        // Records the state as a listener sees it during the notification, which cannot be
        // recovered afterwards.
        journal.push_back(std::string("raised, initialised=") +
                          (AnalyticsManager::FirebaseInitialized ? "true" : "false") +
                          ", sent=" + std::to_string(SentEvents().size()));
    });

    Run(0.25);  // the 0.1 s delay and part of the check
    EXPECT_TRUE(journal.empty());
    ASSERT_TRUE(RunUntil([&] { return !journal.empty(); }, 1.0));
    // The small tolerance absorbs rounding in the summed frame times.
    EXPECT_GE(world().time(), 0.3 - 1e-6);
    // Listeners run before the flag is set and before the login is sent. Code that triggers an
    // event from inside this notification would find the manager not yet initialised, and the
    // event would be dropped.
    EXPECT_EQ(journal, std::vector<std::string>{"raised, initialised=false, sent=0"});
    EXPECT_TRUE(AnalyticsManager::FirebaseInitialized);
    EXPECT_EQ(AnalyticsManager::Instance->dependencyStatus(), Status::Available);

    // The login goes to the service even in Development, once.
    Run(3.0);
    const auto events = SentEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], AnalyticsClient::EventLogin);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(AnalyticsManagerTest, FailedDependencyCheckLeavesTheServiceUninitialised) {
    AnalyticsClient::DefaultInstance().SetDependencyCheckResult(Status::UnavailableMissing);
    MakeAnalytics(Env::Release);
    bool raised = false;
    AnalyticsManager::OnFirebaseInitialized->Add([&] { raised = true; });
    // Runs far beyond the normal start-up time, so a late notification or a second error would be
    // caught.
    Run(5.0);
    EXPECT_EQ(CountLines("Could not resolve all Firebase dependencies: UnavailableMissing"), 1);
    EXPECT_EQ(engine::Log::ErrorCount(), 1);
    EXPECT_FALSE(raised);
    EXPECT_FALSE(AnalyticsManager::FirebaseInitialized);
    EXPECT_EQ(AnalyticsManager::Instance->dependencyStatus(), Status::UnavailableMissing);
    // A failed check leaves the manager in the same silent state as before start-up: the event is
    // dropped.
    AnalyticsManager::TriggerFirebaseEvent("Level_1_Start");
    EXPECT_TRUE(SentEvents().empty());
}

TEST_F(AnalyticsManagerTest, SurvivesSceneLoadsAndRegistersItself) {
    AnalyticsManager* analytics = MakeAnalytics();
    EXPECT_EQ(AnalyticsManager::Instance.get(), analytics);
    // Belonging to the persistent scene is what keeps the object through scene loads, so the test
    // checks that membership directly.
    EXPECT_EQ(analytics->gameObject().scene(), &world().persistentScene());
}

}  // namespace
}  // namespace servicestest
