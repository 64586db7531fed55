#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_system.h"
#include "platform/remote_config_value.h"

namespace platform {

// The remote configuration service as the game sees it. Its source is a JSON document, an object
// of scalar values ({"banner": 1, "adaptiveBanner": true}), read from a file path or an
// http(s):// URL; the bundled default is assets/RemoteConfig/remote_config.json.
//
// Fetching stores the document's values; activating makes them the ones that Keys() and
// GetValue() read, and persists them in the data folder, so a later run starts with the values
// activated in an earlier one. A real-time update listener polls the source and reports the keys
// that changed. Every completion runs on the main thread, never inside the call that asked for
// it. Main thread only.
class RemoteConfigClient {
  public:
    enum class LastFetchStatus { Success, Failure, Pending };  // Pending: none finished yet

    enum class RemoteConfigError {
        None,
        Unknown,
        ConfigUpdateStreamError,     // the source cannot be reached or read
        ConfigUpdateMessageInvalid,  // the source holds no valid document
        ConfigUpdateNotFetched,
        ConfigUpdateUnavailable,
    };
    static const char* ErrorName(RemoteConfigError error);

    struct FetchInfo {
        LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
        // Time of the last successful fetch; the epoch when there was none.
        std::chrono::system_clock::time_point fetchTime{};
        std::string failureReason;  // of the last failed fetch
    };

    // What a fetch continuation receives.
    struct FetchTask {
        bool isCompleted = true;
        bool isFaulted = false;
        std::string error;
    };

    struct ConfigUpdate {
        std::vector<std::string> updatedKeys;  // sorted
        RemoteConfigError error = RemoteConfigError::None;
    };

    static constexpr double PollIntervalSeconds = 1.0;
    static constexpr std::string_view StoreFileName = "remote_config.json";
    static constexpr size_t MaxDocumentBytes = 1u << 20;

    // Activated values persist in `dataFolder`/StoreFileName, through `files` (which must outlive
    // the client), and are read back here.
    explicit RemoteConfigClient(std::filesystem::path dataFolder,
                                engine::FileSystem& files = engine::FileSystem::Default());
    ~RemoteConfigClient();
    RemoteConfigClient(const RemoteConfigClient&) = delete;
    RemoteConfigClient& operator=(const RemoteConfigClient&) = delete;

    // The run's client (made on first use, dropped when its runtime goes), storing in the
    // app's data folder.
    static RemoteConfigClient& DefaultInstance();

    // A file path or an http(s):// URL; empty selects the bundled file.
    void SetSource(std::string source) { source_ = std::move(source); }
    std::string source() const;
    // Simulated service latency of a file source, in seconds of real time.
    void SetLatency(double seconds) { latency_ = seconds; }

    // Reads the source, unless the last successful fetch is younger than
    // `cacheExpirationSeconds` (0: always read). Fails when the app is offline, the source is
    // missing or unreadable, or the document is not a JSON object of scalar values.
    void FetchAsync(double cacheExpirationSeconds,
                    std::function<void(const FetchTask&)> continuation);
    const FetchInfo& info() const { return info_; }
    // The fetch time as local "YYYY-MM-DD HH:MM:SS".
    std::string fetchTimeText() const;

    // Makes the fetched values the active ones; the continuation learns whether they differ
    // from those active before.
    void ActivateAsync(std::function<void(bool changed)> continuation);

    // Active keys, sorted.
    std::vector<std::string> Keys() const;
    RemoteConfigValue GetValue(std::string_view key) const;

    // Polls the source every PollIntervalSeconds while a listener is registered. A change
    // (against the last fetched values) is fetched, so that ActivateAsync applies it, and
    // reported with the changed keys; a source that fails is reported once with its error,
    // and reporting goes on when it recovers.
    int AddConfigUpdateListener(std::function<void(const ConfigUpdate&)> listener);
    void RemoveConfigUpdateListener(int id);

    // Sets `key` in the file source (what a remote console does): `valueText` is stored as a
    // JSON number or boolean when it reads as one, else as a string. The file is replaced
    // atomically; a missing file is created. False, with the reason, for a URL source or a
    // source file that is not a valid document.
    bool SetSourceValue(const std::string& key, const std::string& valueText, std::string& error);

  private:
    using Values = std::map<std::string, std::string, std::less<>>;
    using ReadDone = std::function<void(std::optional<Values>, RemoteConfigError, std::string)>;

    void ReadSource(ReadDone done);
    void Poll(int generation);
    void Persist();

    engine::FileSystem& files_;
    std::filesystem::path storeFile_;
    std::string source_;
    double latency_ = 0.05;
    FetchInfo info_;
    std::optional<Values> fetched_;
    Values active_;

    struct Listener {
        int id;
        std::function<void(const ConfigUpdate&)> fn;
    };
    std::vector<Listener> listeners_;
    int nextListenerId_ = 1;
    int pollGeneration_ = 0;  // a poll chain of an older generation ends
    bool polling_ = false;
    RemoteConfigError watchError_ = RemoteConfigError::None;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
