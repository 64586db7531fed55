// The remote configuration document as a source serves it: fetched, activated, read through the
// value conversions, persisted and read back by the next run, then edited as the console does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/main_thread.h"
#include "platform/remote_config_client.h"
#include "support/files.h"
#include "support/fuzz_device.h"

namespace {

using platform::RemoteConfigClient;

// Runs the client's queued completions (it never completes inside the call that asked).
void Settle() {
    engine::MainThread::Drain(engine::MainThread::Now() + 1.0);
}

bool FetchAndActivate(RemoteConfigClient& client) {
    bool fetched = false;
    client.FetchAsync(
        0.0, [&](const RemoteConfigClient::FetchTask& task) { fetched = !task.isFaulted; });
    Settle();
    if (fetched) client.ActivateAsync({});
    Settle();
    return fetched;
}

std::vector<std::string> ReadAll(const RemoteConfigClient& client) {
    std::vector<std::string> texts;
    for (const std::string& key : client.Keys()) {
        const platform::RemoteConfigValue value = client.GetValue(key);
        value.LongValue();
        value.BooleanValue();
        value.DoubleValue();
        texts.push_back(key + "=" + value.StringValue());
    }
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FuzzDevice device;
    device.Reset();
    const std::filesystem::path source = device.scratch() / "remote_config.json";
    test::WriteFile(source, std::string(reinterpret_cast<const char*>(data), size));

    std::vector<std::string> active;
    {
        RemoteConfigClient client(device.data());
        client.SetSource(source.string());
        client.SetLatency(0.0);
        const bool fetched = FetchAndActivate(client);
        active = ReadAll(client);
        fuzz::Require(fetched || active.empty(), "a failed fetch activated values");

        // A readable document stays readable when the console adds a value to it.
        std::string error;
        if (fetched && client.SetSourceValue("fuzzKey", "1", error)) {
            fuzz::Require(FetchAndActivate(client), "an edited document does not fetch");
            fuzz::Require(client.GetValue("fuzzKey").LongValue() == 1,
                          "an edit does not read back");
        }
    }
    RemoteConfigClient nextRun(device.data());
    fuzz::Require(ReadAll(nextRun).size() >= active.size(), "activated values were not kept");
    engine::MainThread::Clear();
    return 0;
}
