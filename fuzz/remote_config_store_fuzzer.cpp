// The remote configuration values a previous run activated, as a damaged disk may leave them:
// read at start-up and through the value conversions, then replaced by the next activation.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/main_thread.h"
#include "platform/remote_config_client.h"
#include "support/files.h"
#include "support/fuzz_device.h"

// The input is written as the store before the first client is made on the folder, so that client
// meets it at start-up. The known document then has to replace it, even where the input already
// held fuzzKey with another value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::RemoteConfigClient;
    static fuzz::FuzzDevice device;
    // This empties and recreates the data folder, so it has to come before the store is written
    // there.
    device.Reset();
    const std::filesystem::path store = device.data() / RemoteConfigClient::StoreFileName;
    test::WriteFile(store, std::string(reinterpret_cast<const char*>(data), size));
    const std::filesystem::path source = device.scratch() / "source.json";
    test::WriteFile(source, R"({"fuzzKey": 2})");

    RemoteConfigClient client(device.data());
    for (const std::string& key : client.Keys()) {
        const platform::RemoteConfigValue value = client.GetValue(key);
        value.LongValue();
        value.BooleanValue();
        value.DoubleValue();
    }
    client.SetSource(source.string());
    client.SetLatency(0.0);
    bool fetched = false;
    client.FetchAsync(
        0.0, [&](const RemoteConfigClient::FetchTask& task) { fetched = !task.isFaulted; });
    // The completion is queued, so `fetched` stays false until this drain runs it.
    engine::MainThread::Drain(engine::MainThread::Now() + 1.0);
    fuzz::Require(fetched, "a good source does not fetch");
    client.ActivateAsync({});
    engine::MainThread::Drain(engine::MainThread::Now() + 1.0);
    // This client gets no source and fetches nothing, so the 2 has to come from what the
    // activation left in the data folder.
    RemoteConfigClient nextRun(device.data());
    fuzz::Require(nextRun.GetValue("fuzzKey").LongValue() == 2,
                  "the next run does not read the activated values");
    return 0;
}
