/*
 * Drives a remote config client against source files, a local HTTP server and the bundled
 * document. A fetch reads the source and holds its values aside; activation makes them readable
 * and stores them in the data folder, where a later client finds them. Listeners poll the source
 * and report changed keys or an error without activating anything. Completions arrive while the
 * main thread is pumped, so the tests pump after each request.
 */
#include "platform/remote_config_client.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/app.h"
#include "engine/fault_file_system.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/net/http.h"
#include "support/files.h"
#include "support/fresh_run.h"
#include "support/local_http_server.h"
#include "support/main_thread_pump.h"
#include "support/temp_folder.h"

namespace {

using platform::RemoteConfigClient;
using Status = RemoteConfigClient::LastFetchStatus;
using Error = RemoteConfigClient::RemoteConfigError;

using test::ReadFile;
using test::WriteFile;

class RemoteConfigClientTest : public ::testing::Test {
  protected:
    // The client keeps its store in the fixture's folder, so two clients made in one test share
    // the activated values. A file system passed in must outlive the client.
    std::unique_ptr<RemoteConfigClient> NewClient(
        const std::string& source, engine::FileSystem& files = engine::FileSystem::Default()) {
        auto client = std::make_unique<RemoteConfigClient>(data_.path(), files);
        client->SetSource(source);
        return client;
    }

    // Turns the asynchronous fetch into a blocking call by pumping until the callback has run. The
    // default expiry of 0 makes the client read the source even right after a successful fetch. If
    // pumping gives up, the expectation fails and the caller still gets a task to inspect, marked
    // "never completed".
    static RemoteConfigClient::FetchTask Fetch(RemoteConfigClient& client, double expiry = 0.0) {
        std::optional<RemoteConfigClient::FetchTask> task;
        client.FetchAsync(expiry, [&](const RemoteConfigClient::FetchTask& t) { task = t; });
        EXPECT_FALSE(task) << "completed inside FetchAsync";
        EXPECT_TRUE(test::PumpUntil([&] { return task.has_value(); }));
        return task.value_or(RemoteConfigClient::FetchTask{false, true, "never completed"});
    }

    // Returns whether activation changed the active values. A timeout also returns false, but the
    // pump expectation has then failed already, so it cannot pass for "no change".
    static bool Activate(RemoteConfigClient& client) {
        std::optional<bool> changed;
        client.ActivateAsync([&](bool c) { changed = c; });
        EXPECT_FALSE(changed);
        EXPECT_TRUE(test::PumpUntil([&] { return changed.has_value(); }));
        return changed.value_or(false);
    }

    // Order matters: run_ and source_ are built from data_, and members are destroyed in reverse,
    // so the runtime ends before its folder object does.
    test::TempFolder data_;
    test::FreshRun run_{data_.path()};
    std::filesystem::path source_ = data_ / "source.json";
};

TEST_F(RemoteConfigClientTest, FetchedValuesReadOnlyAfterActivation) {
    WriteFile(source_, R"({"banner": 1, "interstitial": 0, "adaptiveBanner": true, "name": "x"})");
    auto client = NewClient(source_.string());
    EXPECT_EQ(client->info().lastFetchStatus, Status::Pending);

    RemoteConfigClient::FetchTask task = Fetch(*client);
    EXPECT_TRUE(task.isCompleted);
    EXPECT_FALSE(task.isFaulted) << task.error;
    EXPECT_EQ(client->info().lastFetchStatus, Status::Success);
    EXPECT_NE(client->info().fetchTime, std::chrono::system_clock::time_point{});
    EXPECT_EQ(client->fetchTimeText().size(), 19u);
    // A successful fetch alone exposes no keys; they appear after activation.
    EXPECT_TRUE(client->Keys().empty());

    EXPECT_TRUE(Activate(*client));
    // Keys come back sorted, not in document order: the source lists banner first.
    EXPECT_EQ(client->Keys(),
              (std::vector<std::string>{"adaptiveBanner", "banner", "interstitial", "name"}));
    EXPECT_EQ(client->GetValue("banner").LongValue(), 1);
    EXPECT_EQ(client->GetValue("interstitial").LongValue(), 0);
    EXPECT_TRUE(client->GetValue("adaptiveBanner").BooleanValue());
    EXPECT_EQ(client->GetValue("name").StringValue(), "x");
    EXPECT_EQ(client->GetValue("banner").source(), platform::RemoteConfigValue::Source::Remote);
    // An unknown key gives a value marked Static rather than an error.
    EXPECT_EQ(client->GetValue("absent").source(), platform::RemoteConfigValue::Source::Static);
    EXPECT_FALSE(Activate(*client)) << "the same values again are no change";
}

TEST_F(RemoteConfigClientTest, BadSourcesFailAndKeepTheActiveValues) {
    WriteFile(source_, R"({"banner": 1})");
    struct Case {
        const char* name;
        std::optional<std::string> document;  // none: the source file is absent
        std::string source;
        bool offline;
        const char* reason;
    };
    // The string value alone is as long as the limit and the JSON around it adds 9 bytes, so this
    // valid document fails on size and nothing else.
    const std::string big =
        "{\"k\": \"" + std::string(RemoteConfigClient::MaxDocumentBytes, 'x') + "\"}";
    // An empty source means the case reads bad.json. In the overflow case, 1e999 fills columns 12
    // to 16 of the line, and the message gives the column of its last character.
    const Case cases[] = {
        {"offline", R"({"banner": 0})", "", true, "network is unreachable"},
        {"missing file", std::nullopt, "", false, "Cannot open"},
        {"not json", "banner=0", "", false, "not valid JSON"},
        {"truncated", R"({"banner": 0)", "", false, "not valid JSON"},
        {"number beyond double", R"({"banner": 1e999})", "", false,
         "bad.json: the document is not valid JSON at line 1, column 16 (/banner): number "
         "overflow parsing '1e999'"},
        {"array", "[1, 2]", "", false, "not a JSON object"},
        {"nested object", R"({"banner": {"x": 1}})", "", false, "\"banner\" is not a string"},
        {"null value", R"({"banner": null})", "", false, "\"banner\" is not a string"},
        {"too large", big, "", false, "larger than"},
        {"file scheme", R"({"banner": 0})", "file:///etc/hostname", false, "unsupported source"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the client would load banner = 1 stored by the previous case, activation
        // would report no change, and the assertion below would stop the test.
        std::filesystem::remove(data_ / std::string(RemoteConfigClient::StoreFileName));
        WriteFile(source_, R"({"banner": 1})");
        auto client = NewClient(source_.string());
        ASSERT_FALSE(Fetch(*client).isFaulted);
        ASSERT_TRUE(Activate(*client));

        std::filesystem::path bad = data_ / "bad.json";
        // The offline case writes this file just before the missing-file case needs it gone.
        std::filesystem::remove(bad);
        if (c.document) WriteFile(bad, *c.document);
        client->SetSource(c.source.empty() ? bad.string() : c.source);
        engine::App::Get().setInternetReachability(
            c.offline ? engine::NetworkReachability::NotReachable
                      : engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        // Drops earlier lines, so the failure message looked for below must come from this case.
        engine::Log::ClearCaptured();

        RemoteConfigClient::FetchTask task = Fetch(*client);
        EXPECT_TRUE(task.isFaulted);
        EXPECT_NE(task.error.find(c.reason), std::string::npos) << task.error;
        EXPECT_EQ(client->info().lastFetchStatus, Status::Failure);
        EXPECT_TRUE(engine::Log::Contains("Remote config: fetch failed: "));
        // A failed fetch leaves nothing new to activate, and the value from the good source stays
        // readable.
        EXPECT_FALSE(Activate(*client));
        EXPECT_EQ(client->GetValue("banner").LongValue(), 1);
        // Being offline fails a fetch even from a local file, so the next case's first fetch needs
        // the network back.
        engine::App::Get().setInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
}

TEST_F(RemoteConfigClientTest, CacheExpiryDecidesWhetherTheSourceIsRead) {
    WriteFile(source_, R"({"banner": 1})");
    auto client = NewClient(source_.string());
    ASSERT_FALSE(Fetch(*client).isFaulted);
    ASSERT_TRUE(Activate(*client));

    WriteFile(source_, R"({"banner": 0})");
    // The last fetch is far younger than 3600 seconds, so this one succeeds from the cache and
    // never sees banner = 0. The later fetch with expiry 0 does.
    EXPECT_FALSE(Fetch(*client, 3600.0).isFaulted);
    EXPECT_FALSE(Activate(*client)) << "a fresh cache must not read the source";

    EXPECT_FALSE(Fetch(*client, 0.0).isFaulted);
    EXPECT_TRUE(Activate(*client));
    EXPECT_EQ(client->GetValue("banner").LongValue(), 0);
}

TEST_F(RemoteConfigClientTest, ActivatedValuesSurviveANewClient) {
    WriteFile(source_, R"({"banner": 1, "reward": "0"})");
    {
        auto first = NewClient(source_.string());
        ASSERT_FALSE(Fetch(*first).isFaulted);
        ASSERT_TRUE(Activate(*first));
    }
    // A later run, offline: the earlier values are there before any fetch succeeds.
    engine::App::Get().setInternetReachability(engine::NetworkReachability::NotReachable);
    auto second = NewClient(source_.string());
    // The store brings back the values but not the fetch status, which starts at Pending in each
    // new client.
    EXPECT_EQ(second->info().lastFetchStatus, Status::Pending);
    EXPECT_EQ(second->Keys(), (std::vector<std::string>{"banner", "reward"}));
    EXPECT_EQ(second->GetValue("banner").LongValue(), 1);
    EXPECT_TRUE(Fetch(*second).isFaulted);
    EXPECT_EQ(second->GetValue("reward").StringValue(), "0");
    EXPECT_FALSE(std::filesystem::exists(data_ / "remote_config.json.tmp"));
}

// A store that cannot be written keeps the values activated before, and nothing of the failed
// attempt stays in the data folder.
TEST_F(RemoteConfigClientTest, AFailedStoreKeepsTheEarlierValuesAndLeavesNoTemporaryFile) {
    struct Case {
        const char* name;
        void (*arrange)(test::FaultFileSystem&);
    };
    const Case cases[] = {
        {"full disk", [](test::FaultFileSystem& f) { f.failWrite = 1; }},
        {"rename fails", [](test::FaultFileSystem& f) { f.failRename = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(source_, R"({"banner": 1})");
        {
            auto client = NewClient(source_.string());
            ASSERT_FALSE(Fetch(*client).isFaulted);
            // The result is left unchecked because it differs by case: the first activation is a
            // change, but in the second case the store already holds banner = 1, so it is none.
            Activate(*client);
        }
        WriteFile(source_, R"({"banner": 0})");
        // Declared outside the client's scope because the client uses it by reference.
        test::FaultFileSystem files;
        c.arrange(files);
        engine::Log::ClearCaptured();
        {
            auto client = NewClient(source_.string(), files);
            ASSERT_FALSE(Fetch(*client).isFaulted);
            // Activation succeeds in memory even though storing fails; the failure shows up in the
            // log alone.
            ASSERT_TRUE(Activate(*client));
            EXPECT_EQ(client->GetValue("banner").LongValue(), 0) << "active in this run";
        }
        // One write attempt per activation: a failure is not retried.
        EXPECT_EQ(files.writes, 1);
        EXPECT_TRUE(engine::Log::Contains("Remote config: cannot store the activated values: "));
        EXPECT_FALSE(std::filesystem::exists(data_ / "remote_config.json.tmp"));
        // A new client on the default file system shows what is really on disk: still 1, although
        // the failed run had 0 active.
        EXPECT_EQ(NewClient(source_.string())->GetValue("banner").LongValue(), 1);
    }
}

TEST_F(RemoteConfigClientTest, DamagedStoreIsReportedAndSetAside) {
    const auto store = data_ / std::string(RemoteConfigClient::StoreFileName);
    // The first text is 25 characters long and cut off, so its error is at column 26, one past the
    // end. In the last, 1e999 fills columns 18 to 22 and the error names its final column.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"values\": {\"banner\": \"1\"", "at line 1, column 26 (/values/banner): syntax error"},
        {"[]", "at the document: not an object with \"values\""},
        {"{\"values\": {\"a\": 1}}", "at /values/a: not a string"},
        {"{\"values\": {\"a\": 1e999}}", "at line 1, column 22 (/values/a): number overflow"},
    };
    for (const auto& [damaged, place] : cases) {
        SCOPED_TRACE(damaged);
        WriteFile(store, damaged);
        engine::Log::ClearCaptured();
        auto client = NewClient(source_.string());
        EXPECT_TRUE(client->Keys().empty());
        EXPECT_TRUE(engine::Log::Contains("are damaged; starting without them"));
        EXPECT_TRUE(engine::Log::Contains(place));
        EXPECT_FALSE(std::filesystem::exists(store));
        // The damaged bytes are kept unchanged under another name. From the second case on, that
        // name is already taken by the previous case's file, which has to be replaced.
        EXPECT_EQ(ReadFile(data_ / "remote_config.json.damaged"), damaged);
    }
}

TEST_F(RemoteConfigClientTest, HttpSource) {
    // The request handler runs on the server's side while the test changes the document and
    // status, so both are guarded. All three are declared before the server and so outlive the
    // handler that refers to them.
    std::mutex mutex;
    std::string document = R"({"banner": 1, "appOpen": 0})";
    int status = 200;
    test::LocalHttpServer server;
    server.server().Get("/config", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex);
        res.status = status;
        res.set_content(document, "application/json");
    });
    server.Start();

    auto client = NewClient(server.Url("/config"));
    RemoteConfigClient::FetchTask task = Fetch(*client);
    ASSERT_FALSE(task.isFaulted) << task.error;
    ASSERT_TRUE(Activate(*client));
    EXPECT_EQ(client->GetValue("banner").LongValue(), 1);
    EXPECT_EQ(client->GetValue("appOpen").LongValue(), 0);

    int updates = 0;
    std::vector<std::string> keys;
    client->AddConfigUpdateListener([&](const RemoteConfigClient::ConfigUpdate& u) {
        ++updates;
        keys = u.updatedKeys;
    });
    {
        std::lock_guard lock(mutex);
        document = R"({"banner": 0, "appOpen": 0, "reward": 1})";
    }
    EXPECT_TRUE(test::PumpUntil([&] { return updates == 1; }));
    // Compared with the last fetch, banner went from 1 to 0 and reward is new; appOpen stayed 0
    // and is not listed.
    EXPECT_EQ(keys, (std::vector<std::string>{"banner", "reward"}));
    // No fetch is needed here: the values the listener's poll read are ready to activate.
    EXPECT_TRUE(Activate(*client));
    EXPECT_EQ(client->GetValue("reward").LongValue(), 1);

    {
        std::lock_guard lock(mutex);
        // The body stays valid JSON, so the failure below can come only from the status code.
        status = 500;
    }
    task = Fetch(*client);
    EXPECT_TRUE(task.isFaulted);
    EXPECT_NE(task.error.find("HTTP 500"), std::string::npos) << task.error;
}

TEST_F(RemoteConfigClientTest, ListenerReportsChangedKeysAndErrorsOnce) {
    WriteFile(source_, R"({"banner": 1, "reward": 1})");
    auto client = NewClient(source_.string());
    ASSERT_FALSE(Fetch(*client).isFaulted);
    ASSERT_TRUE(Activate(*client));

    std::vector<RemoteConfigClient::ConfigUpdate> updates;
    int id = client->AddConfigUpdateListener(
        [&](const RemoteConfigClient::ConfigUpdate& u) { updates.push_back(u); });
    test::PumpFor(3.0);
    EXPECT_TRUE(updates.empty()) << "an unchanged source reports nothing";

    std::string error;
    ASSERT_TRUE(client->SetSourceValue("banner", "0", error)) << error;
    test::PumpFor(1.5);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].error, Error::None);
    // Only the edited key is reported, though the source also holds reward.
    EXPECT_EQ(updates[0].updatedKeys, std::vector<std::string>{"banner"});
    EXPECT_EQ(client->GetValue("banner").LongValue(), 1) << "not active before activation";
    EXPECT_TRUE(Activate(*client));
    EXPECT_EQ(client->GetValue("banner").LongValue(), 0);

    // A broken document is one error, however many polls see it.
    WriteFile(source_, R"({"banner": )");
    test::PumpFor(4.0);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1].error, Error::ConfigUpdateMessageInvalid);
    EXPECT_STREQ(RemoteConfigClient::ErrorName(updates[1].error), "ConfigUpdateMessageInvalid");

    // The network drops: one stream error; it returns with a change: reported again.
    engine::App::Get().setInternetReachability(engine::NetworkReachability::NotReachable);
    test::PumpFor(3.0);
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(updates[2].error, Error::ConfigUpdateStreamError);
    engine::App::Get().setInternetReachability(
        engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    WriteFile(source_, R"({"banner": 0, "appOpen": 1})");
    test::PumpFor(1.5);
    ASSERT_EQ(updates.size(), 4u);
    // The comparison is still with the last good document, {banner: 0, reward: 1}, which the
    // broken one and the outage did not replace. So appOpen counts as added and reward as removed,
    // and a removed key is reported too.
    EXPECT_EQ(updates[3].updatedKeys, (std::vector<std::string>{"appOpen", "reward"}));

    // Removing the listener ends the polling.
    client->RemoveConfigUpdateListener(id);
    WriteFile(source_, R"({"banner": 1})");
    test::PumpFor(3.0);
    EXPECT_EQ(updates.size(), 4u);
    // With the last listener gone no further poll may stay queued, or it would run again later.
    EXPECT_EQ(engine::MainThread::Pending(), 0u);
}

TEST_F(RemoteConfigClientTest, ListenerRemovingItselfDuringAReport) {
    WriteFile(source_, R"({"banner": 1})");
    auto client = NewClient(source_.string());
    int calls = 0;
    // Captured by reference because the id is known only once AddConfigUpdateListener returns; the
    // callback runs later, during pumping, and reads the final value.
    int id = 0;
    id = client->AddConfigUpdateListener([&](const RemoteConfigClient::ConfigUpdate&) {
        ++calls;
        client->RemoveConfigUpdateListener(id);
    });
    test::PumpFor(1.5);  // keys appear against nothing fetched yet
    WriteFile(source_, R"({"banner": 2})");
    test::PumpFor(3.0);
    // The second change goes unreported, so removal from inside the callback took effect at once
    // and the client survived it.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(engine::MainThread::Pending(), 0u);
}

TEST_F(RemoteConfigClientTest, SetSourceValueWritesTypedValues) {
    WriteFile(source_, R"({"banner": 1})");
    auto client = NewClient(source_.string());
    std::string error;
    ASSERT_TRUE(client->SetSourceValue("banner", "0", error)) << error;
    ASSERT_TRUE(client->SetSourceValue("adaptiveBanner", "false", error)) << error;
    ASSERT_TRUE(client->SetSourceValue("label", "hello world", error)) << error;
    // Text that reads as a number or boolean is written as that type, and other text as a string.
    // Quotes in the input are not stripped: they become part of the stored string, as the check
    // below shows.
    ASSERT_TRUE(client->SetSourceValue("quoted", "\"1\"", error)) << error;
    ASSERT_FALSE(Fetch(*client).isFaulted);
    ASSERT_TRUE(Activate(*client));
    EXPECT_EQ(client->GetValue("banner").LongValue(), 0);
    EXPECT_EQ(client->GetValue("adaptiveBanner").StringValue(), "false");
    EXPECT_EQ(client->GetValue("label").StringValue(), "hello world");
    EXPECT_EQ(client->GetValue("quoted").StringValue(), "\"1\"");

    // A missing file is created; a broken one is left alone.
    auto created = NewClient((data_ / "new.json").string());
    EXPECT_TRUE(created->SetSourceValue("reward", "1", error)) << error;
    // The value is the JSON number 1, not the string "1".
    EXPECT_EQ(nlohmann::json::parse(ReadFile(data_ / "new.json")), nlohmann::json({{"reward", 1}}));
    WriteFile(source_, "[oops");
    // A file that does not parse is refused rather than overwritten, so a hand-edited source is
    // not lost.
    EXPECT_FALSE(client->SetSourceValue("banner", "1", error));
    EXPECT_EQ(ReadFile(source_), "[oops");

    // An HTTP source cannot be edited, and neither can the bundled document that an empty source
    // selects.
    auto remote = NewClient("http://127.0.0.1:1/config");
    EXPECT_FALSE(remote->SetSourceValue("banner", "1", error));
    auto bundled = NewClient("");
    EXPECT_FALSE(bundled->SetSourceValue("banner", "1", error));
}

TEST_F(RemoteConfigClientTest, BundledDefaultSwitchesEveryFormatOn) {
    // An empty source resolves to the document shipped in the assets folder.
    auto client = NewClient("");
    EXPECT_EQ(client->source(),
              (engine::App::Get().assetsFolder() / "RemoteConfig" / "remote_config.json").string());
    ASSERT_FALSE(Fetch(*client).isFaulted);
    ASSERT_TRUE(Activate(*client));
    for (const char* key : {"banner", "interstitial", "reward", "appOpen"}) {
        EXPECT_EQ(client->GetValue(key).LongValue(), 1) << key;
    }
    EXPECT_TRUE(client->GetValue("adaptiveBanner").BooleanValue());
    EXPECT_TRUE(client->GetValue("internetConnectivity").BooleanValue());
}

TEST_F(RemoteConfigClientTest, DestroyedClientNeverCallsBack) {
    WriteFile(source_, R"({"banner": 1})");
    // Lives outside the client's scope, so a late callback would set a valid flag and fail the
    // test instead of writing to a dead variable.
    bool called = false;
    {
        auto client = NewClient(source_.string());
        client->FetchAsync(0, [&](const RemoteConfigClient::FetchTask&) { called = true; });
        client->ActivateAsync([&](bool) { called = true; });
        client->AddConfigUpdateListener(
            [&](const RemoteConfigClient::ConfigUpdate&) { called = true; });
    }
    // Nothing is pumped before the client is destroyed, so the fetch, the activation and the
    // listener are all still outstanding here.
    test::PumpFor(3.0);
    EXPECT_FALSE(called);
}

}  // namespace
