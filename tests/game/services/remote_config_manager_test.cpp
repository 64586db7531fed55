/*
 * Drives the remote config manager through whole app runs in a simulated world. A JSON file or a
 * loopback HTTP server plays the config source, the reachability flag plays the network, and
 * frames advance until enough notifications have been recorded. Each test subscribes its
 * Announcements before it creates the modules, so the first raise is not missed, and then checks
 * handles, prefs and captured log lines. The analytics module is created as well, because the
 * manager starts fetching only once that service is initialised.
 */
#include "game/services/remote_config_manager.h"

#include <gtest/gtest.h>

#include <mutex>

#include "services_fixture.h"
#include "support/local_http_server.h"

namespace servicestest {
namespace {

using Client = RemoteConfigClient;

constexpr const char* kInitializing = "Remote Config: Initializing Remote Config...";
constexpr const char* kNotLoaded = "Remote Config: Data not loaded or not available yet...";
constexpr const char* kPrevious = "Remote Config: Data loaded from previous state...";
// Only the start of this line is fixed. The last fetch time follows it, so it is matched by prefix
// and not as a whole line.
constexpr const char* kLoadedPrefix = "Remote Config: Remote data loaded and ready for use.";
constexpr const char* kUpdated = "Remote Config: Remote data updated and ready for use...";

// Every raise of the two notifications, with the world's real time.
struct Announcements {
    // A null handle in a raise means that there are no values to use, neither fetched now nor kept
    // from an earlier run.
    struct Raise {
        Client* handle;
        double realTime;
    };
    std::vector<Raise> loaded, updated;
    int loadedId, updatedId;

    // Both handlers capture this, so the object has to stay where it was built while it is
    // subscribed. A copy would also remove the same ids a second time.
    Announcements() {
        loadedId = RemoteConfigManager::FirebaseRemoteConfigLoadedEvent->Add([this](Client* c) {
            loaded.push_back({c, engine::World::Current().realTime()});
        });
        updatedId = RemoteConfigManager::FirebaseRemoteConfigUpdatedEvent->Add([this](Client* c) {
            updated.push_back({c, engine::World::Current().realTime()});
        });
    }
    // The events are static and outlive a test, so the handlers must go before the vectors they
    // write to. As a local of the test body, the recorder is destroyed before TearDown ends the
    // world.
    ~Announcements() {
        RemoteConfigManager::FirebaseRemoteConfigLoadedEvent->Remove(loadedId);
        RemoteConfigManager::FirebaseRemoteConfigUpdatedEvent->Remove(updatedId);
    }
};

class RemoteConfigManagerTest : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The source is set after the run has started. A test that calls Restart() sets it again
        // for the new run.
        source_ = data_ / "remote_source.json";
        // Later tests rewrite this file, and the updated keys they expect are the differences from
        // these three values.
        WriteFile(source_, R"({"banner": 1, "interstitial": 1, "reward": 0})");
        UseSource(source_.string());
    }

    static void UseSource(const std::string& source) {
        Client::DefaultInstance().SetSource(source);
    }
    static void SetOnline(bool online) {
        engine::App::Get().setInternetReachability(
            online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                   : engine::NetworkReachability::NotReachable);
    }

    // The two modules of the first scene, with the informational lines on.
    RemoteConfigManager* StartModules(bool logs = true) {
        // The manager waits for the analytics service, so without this module no attempt would
        // begin.
        MakeAnalytics();
        auto* remote =
            engine::GameObject::Create("RemoteConfigManager")->AddComponent<RemoteConfigManager>();
        // Set before the first frame runs, so the flag already governs the lines of the first
        // attempt.
        remote->enableRemoteConfigLogs = logs;
        return remote;
    }
    // The count is the total since the recorder was created, not the number of further raises: to
    // wait for one retry after the first raise, pass 2.
    bool RunUntilLoaded(const Announcements& a, size_t count, double maxSeconds = 5.0) {
        return RunUntil([&] { return a.loaded.size() >= count; }, maxSeconds);
    }
    // Runs until the manager is live (the first attempt succeeded and the listener is on).
    void GoLive(RemoteConfigManager* remote, const Announcements& a) {
        ASSERT_TRUE(RunUntilLoaded(a, 1));
        ASSERT_TRUE(remote->listening());
        // Lines from the start are dropped, so counts made after this call cover only what the
        // listener writes.
        engine::Log::ClearCaptured();
    }

    std::filesystem::path source_;
};

TEST_F(RemoteConfigManagerTest, FirstStartOfflineAnnouncesNoHandleAndRetriesAfterAMinute) {
    SetOnline(false);
    Announcements a;
    RemoteConfigManager* remote = StartModules();
    ASSERT_TRUE(RunUntilLoaded(a, 1));
    EXPECT_EQ(a.loaded[0].handle, nullptr);
    EXPECT_EQ(CountLines(kInitializing), 1);
    EXPECT_EQ(CountLines("Remote Config: Fetching data..."), 1);
    EXPECT_EQ(CountLines(kNotLoaded), 1);
    EXPECT_EQ(engine::Prefs::GetInt("FirebaseRemoteConfig", 0), 0);
    // GetInt returns its default for a missing key, so only HasKey tells a stored 0 from a key
    // that was never written.
    EXPECT_FALSE(engine::Prefs::HasKey("FirebaseRemoteConfig"));
    EXPECT_FALSE(remote->listening());

    // The retry is due 60 seconds after the failure, so at 59 seconds there must still be one
    // raise and one attempt. The next wait of up to 2 seconds reaches 61 and covers the delay plus
    // the fetch.
    Run(59.0);
    EXPECT_EQ(a.loaded.size(), 1u);
    EXPECT_EQ(CountLines(kInitializing), 1);
    ASSERT_TRUE(RunUntilLoaded(a, 2, 2.0));
    const double gap = a.loaded[1].realTime - a.loaded[0].realTime;
    EXPECT_GE(gap, 60.0);
    EXPECT_LT(gap, 60.5);  // the retry delay plus one fetch
    EXPECT_EQ(a.loaded[1].handle, nullptr);
    EXPECT_EQ(CountLines(kInitializing), 2);
    EXPECT_TRUE(a.updated.empty());
}

TEST_F(RemoteConfigManagerTest, LaterStartOfflineFallsBackToTheValuesOfAnEarlierRun) {
    {
        // The first run is online and leaves fetched values behind for the second. The block ends
        // before Restart(), so this recorder has unsubscribed while its world still exists.
        Announcements a;
        StartModules();
        ASSERT_TRUE(RunUntilLoaded(a, 1));
        ASSERT_NE(a.loaded[0].handle, nullptr);
    }
    Restart();
    UseSource(source_.string());
    WriteFile(source_, R"({"banner": 0, "interstitial": 0, "reward": 0})");  // unseen: offline
    SetOnline(false);
    Announcements a;
    StartModules();
    ASSERT_TRUE(RunUntilLoaded(a, 1));
    EXPECT_EQ(CountLines(kPrevious), 1);
    EXPECT_EQ(CountLines(kNotLoaded), 0);
    Client* handle = a.loaded[0].handle;
    // Offline, yet the handle is not null: the values of the earlier run count as usable, unlike
    // on a first start.
    ASSERT_EQ(handle, &Client::DefaultInstance());
    // The 1s come from the first run. The file now holds 0 for both keys, so a 0 here would mean
    // that the source had been read while offline.
    EXPECT_EQ(handle->GetValue("banner").LongValue(), 1);
    EXPECT_EQ(handle->GetValue("interstitial").LongValue(), 1);

    // Falling back to old values does not end the retries. The next attempt comes a minute later
    // and announces the same handle again.
    ASSERT_TRUE(RunUntilLoaded(a, 2, 61.0));
    EXPECT_EQ(a.loaded[1].handle, handle);
    EXPECT_EQ(CountLines(kPrevious), 2);
}

TEST_F(RemoteConfigManagerTest, SuccessAfterFailuresAnnouncesOnceMoreAndThenOnlyListens) {
    SetOnline(false);
    Announcements a;
    RemoteConfigManager* remote = StartModules();
    // The first failure comes at once and the second about 60 seconds later, so 62 seconds cover
    // both.
    ASSERT_TRUE(RunUntilLoaded(a, 2, 62.0));
    SetOnline(true);
    ASSERT_TRUE(RunUntilLoaded(a, 3, 61.0));

    EXPECT_EQ(a.loaded[0].handle, nullptr);
    EXPECT_EQ(a.loaded[1].handle, nullptr);
    ASSERT_EQ(a.loaded[2].handle, &Client::DefaultInstance());
    EXPECT_EQ(a.loaded[2].handle->GetValue("banner").LongValue(), 1);
    EXPECT_EQ(engine::Prefs::GetInt("FirebaseRemoteConfig", 0), 1);
    const auto loadedLines = LinesStartingWith(kLoadedPrefix);
    ASSERT_EQ(loadedLines.size(), 1u);
    // The expected text is built from the client's own fetch time, so the test does not depend on
    // the clock.
    EXPECT_EQ(loadedLines[0], std::string(kLoadedPrefix) + " Last fetch time " +
                                  Client::DefaultInstance().fetchTimeText() + ".");
    EXPECT_TRUE(remote->listening());

    // Live: no more fetches, and one update reaches the listener once.
    Run(130.0);
    // 130 seconds span two retry delays. A retry still scheduled after the success would show up
    // as a fourth raise and a fourth attempt.
    EXPECT_EQ(a.loaded.size(), 3u);
    EXPECT_EQ(CountLines(kInitializing), 3);
    WriteFile(source_, R"({"banner": 0, "interstitial": 1, "reward": 0})");
    ASSERT_TRUE(RunUntil([&] { return !a.updated.empty(); }, 3.0));
    // The extra seconds give a second report of the same change time to appear before the count is
    // checked.
    Run(3.0);
    EXPECT_EQ(a.updated.size(), 1u);
    EXPECT_EQ(CountLines("Remote Config: Updated keys: banner"), 1);
}

TEST_F(RemoteConfigManagerTest, UpdateWithoutErrorRaisesOnlyTheUpdatedNotification) {
    Announcements a;
    RemoteConfigManager* remote = StartModules();
    GoLive(remote, a);
    // Against the starting values banner goes from 1 to 0, reward from 0 to 1 and appOpen is new,
    // while interstitial stays 1. Three keys are therefore reported, in alphabetical order.
    WriteFile(source_, R"({"banner": 0, "interstitial": 1, "reward": 1, "appOpen": 1})");
    ASSERT_TRUE(RunUntil([&] { return !a.updated.empty(); }, 3.0));

    EXPECT_EQ(CountLines("Remote Config: Updated keys: appOpen, banner, reward"), 1);
    EXPECT_EQ(CountLines(kUpdated), 1);
    EXPECT_EQ(a.loaded.size(), 1u);
    ASSERT_EQ(a.updated.size(), 1u);
    Client* handle = a.updated[0].handle;
    ASSERT_EQ(handle, &Client::DefaultInstance());
    EXPECT_EQ(handle->GetValue("banner").LongValue(), 0);  // activated before the raise
    EXPECT_EQ(handle->GetValue("appOpen").LongValue(), 1);
    EXPECT_EQ(engine::Prefs::GetInt("FirebaseRemoteConfig", 0), 1);
}

TEST_F(RemoteConfigManagerTest, UpdateErrorIsLoggedAndRaisesNothing) {
    Announcements a;
    RemoteConfigManager* remote = StartModules();
    GoLive(remote, a);
    // Text that is not JSON makes the listener report an error instead of an update.
    WriteFile(source_, "not a document");
    ASSERT_TRUE(RunUntil(
        [] { return !LinesStartingWith("Remote Config: Error occurred while listening:").empty(); },
        3.0));
    // The bad text stays in place for three more seconds, so an error logged on every look at the
    // source would be counted more than once.
    Run(3.0);
    EXPECT_EQ(
        CountLines("Remote Config: Error occurred while listening: ConfigUpdateMessageInvalid"), 1);
    EXPECT_TRUE(LinesStartingWith("Remote Config: Updated keys").empty());
    EXPECT_EQ(a.loaded.size(), 1u);
    EXPECT_TRUE(a.updated.empty());
    // The values already active survive a bad update.
    EXPECT_EQ(Client::DefaultInstance().GetValue("banner").LongValue(), 1);
}

TEST_F(RemoteConfigManagerTest, ListenerReportsAgainAfterTheNetworkDropsAndReturns) {
    Announcements a;
    RemoteConfigManager* remote = StartModules();
    GoLive(remote, a);
    SetOnline(false);
    // The listener is offline for the whole three seconds but reports the lost stream once.
    Run(3.0);
    EXPECT_EQ(CountLines("Remote Config: Error occurred while listening: ConfigUpdateStreamError"),
              1);
    WriteFile(source_, R"({"banner": 1, "interstitial": 0, "reward": 0})");
    Run(3.0);
    EXPECT_TRUE(a.updated.empty()) << "a change is not seen while offline";

    SetOnline(true);
    // The listener itself picks up the change made while offline. The loaded count stays at 1, so
    // no new first fetch is involved.
    ASSERT_TRUE(RunUntil([&] { return !a.updated.empty(); }, 3.0));
    EXPECT_EQ(CountLines("Remote Config: Updated keys: interstitial"), 1);
    EXPECT_EQ(a.updated[0].handle->GetValue("interstitial").LongValue(), 0);
    EXPECT_EQ(a.loaded.size(), 1u);
}

TEST_F(RemoteConfigManagerTest, StoppedGameTimeDoesNotDelayTheRetry) {
    SetOnline(false);
    Announcements a;
    StartModules();
    ASSERT_TRUE(RunUntilLoaded(a, 1));
    // With a time scale of 0 game time stands still while real time goes on. A retry timed in game
    // time would never come due.
    world().setTimeScale(0.0);
    // Run counts real time, and 60.5 seconds cover the 60 second delay plus one short fetch.
    Run(60.5);
    EXPECT_EQ(a.loaded.size(), 2u);
    EXPECT_EQ(CountLines(kInitializing), 2);
}

TEST_F(RemoteConfigManagerTest, NoFetchWithoutAnInitialisedAnalyticsService) {
    AnalyticsClient::DefaultInstance().SetDependencyCheckResult(
        AnalyticsClient::DependencyStatus::UnavailableOther);
    Announcements a;
    StartModules();
    // Longer than one retry delay, so this rules out a late attempt as well as an immediate one.
    Run(70.0);
    EXPECT_TRUE(a.loaded.empty());
    EXPECT_EQ(CountLines(kInitializing), 0);
    EXPECT_EQ(Client::DefaultInstance().info().lastFetchStatus, Client::LastFetchStatus::Pending);
}

TEST_F(RemoteConfigManagerTest, InformationalLinesOnlyWhenEnabledButTheErrorLineAlways) {
    SetOnline(false);
    Announcements a;
    RemoteConfigManager* remote = StartModules(false);
    ASSERT_TRUE(RunUntilLoaded(a, 1));
    EXPECT_TRUE(LinesStartingWith("Remote Config:").empty());

    // Hands the manager an unfinished task directly. This path logs an error even though the
    // informational lines are off.
    remote->FetchComplete(Client::FetchTask{false, false, ""});
    EXPECT_EQ(CountLines("Remote Config: Retrieval hasn't finished."), 1);
    EXPECT_EQ(engine::Log::ErrorCount(), 1);
    EXPECT_EQ(a.loaded.size(), 1u) << "an unfinished task announces nothing";
    // The failed attempt has one retry due in this time. If the unfinished task had scheduled
    // another, there would be three raises.
    Run(61.0);
    EXPECT_EQ(a.loaded.size(), 2u) << "only the retry of the failed attempt, none for that path";
}

TEST_F(RemoteConfigManagerTest, DestroyedManagerStopsListening) {
    Announcements a;
    RemoteConfigManager* remote = StartModules();
    GoLive(remote, a);
    engine::GameObject::Destroy(&remote->gameObject());
    // One frame passes after Destroy, so the manager can be torn down before the source changes.
    world().Tick(1.0 / 60);
    // A listener still running would have much to report here: banner changes and the other two
    // keys disappear.
    WriteFile(source_, R"({"banner": 0})");
    Run(3.0);
    EXPECT_TRUE(a.updated.empty());
    EXPECT_TRUE(LinesStartingWith("Remote Config: Updated keys").empty());
}

// A real HTTP source on 127.0.0.1: the first fetch, then a change on the server.
TEST_F(RemoteConfigManagerTest, FetchesAndFollowsAnHttpSource) {
    test::LocalHttpServer server;
    std::mutex mutex;
    std::string body = R"({"banner": 1, "appOpen": 0, "adaptiveBanner": true})";
    server.server().Get("/remote_config.json", [&](const httplib::Request&, httplib::Response& r) {
        // The handler runs on a server thread while the test replaces the body, so both sides take
        // the mutex.
        std::lock_guard lock(mutex);
        r.set_content(body, "application/json");
    });
    server.Start();
    UseSource(server.Url("/remote_config.json"));

    Announcements a;
    RemoteConfigManager* remote = StartModules();
    // The limit is in world time, which runs faster than the clock. 20 seconds are 1200 frames
    // with a pause of at least 200 microseconds each, so about a quarter of a real second is
    // assured for the socket work.
    ASSERT_TRUE(RunUntilLoaded(a, 1, 20.0));
    Client* handle = a.loaded[0].handle;
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->GetValue("banner").LongValue(), 1);
    EXPECT_TRUE(handle->GetValue("adaptiveBanner").BooleanValue());
    EXPECT_TRUE(remote->listening());
    EXPECT_EQ(engine::Prefs::GetInt("FirebaseRemoteConfig", 0), 1);

    {
        // The lock is held only for the assignment. Held during RunUntil, it would block the
        // handler, and the change could not be served.
        std::lock_guard lock(mutex);
        body = R"({"banner": 1, "appOpen": 1, "adaptiveBanner": true})";
    }
    ASSERT_TRUE(RunUntil([&] { return !a.updated.empty(); }, 20.0));
    EXPECT_EQ(CountLines("Remote Config: Updated keys: appOpen"), 1);
    EXPECT_EQ(a.updated[0].handle->GetValue("appOpen").LongValue(), 1);
    EXPECT_EQ(a.loaded.size(), 1u);
}

}  // namespace
}  // namespace servicestest
