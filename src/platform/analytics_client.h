#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// The analytics service as the game sees it: an asynchronous dependency check, a collection
// switch and event logging. The service side is an append-only JSON-lines file, one line per
// event: {"time":"2024-05-01T12:00:00.123Z","run":"<id>","event":"login","params":{...}}.
// Lines are buffered and written at most once a second of real time (and on quit or focus loss),
// each batch of whole lines by one write(2) on an O_APPEND descriptor, so a crash loses at most
// the last second and never leaves a line that breaks the ones after it. Main thread only.
class AnalyticsClient {
  public:
    enum class DependencyStatus {
        Available,
        UnavailableDisabled,
        UnavailableInvalid,
        UnavailableMissing,
        UnavailablePermission,
        UnavailableUpdateRequired,
        UnavailableUpdating,
        UnavailableOther,
    };
    static const char* DependencyStatusName(DependencyStatus status);

    struct Parameter {
        Parameter(std::string name, std::string value);
        Parameter(std::string name, const char* value);
        Parameter(std::string name, int64_t value);
        Parameter(std::string name, int value);
        Parameter(std::string name, double value);

        std::string name;
        std::variant<std::string, int64_t, double> value;
    };

    // The service's predefined event for a user signing in.
    static constexpr std::string_view EventLogin = "login";
    static constexpr double FlushIntervalSeconds = 1.0;
    static constexpr std::string_view FileName = "analytics.jsonl";

    // Events go to `file` (created on the first flush).
    explicit AnalyticsClient(std::filesystem::path file);
    ~AnalyticsClient();  // flushes
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    // The run's client (made on first use, flushed when its runtime goes), writing FileName in
    // the app's data folder.
    static AnalyticsClient& DefaultInstance();

    // What the next dependency checks report, and after how many seconds of real time.
    void SetDependencyCheckResult(DependencyStatus status) { dependencyResult_ = status; }
    void SetDependencyCheckLatency(double seconds) { dependencyLatency_ = seconds; }
    // `continuation` runs on the main thread once the check ends (never inside this call), unless
    // the client is destroyed first.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation);

    // On by default; events logged while it is off are dropped.
    void SetAnalyticsCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }
    bool collectionEnabled() const { return collectionEnabled_; }

    void LogEvent(std::string_view name);
    void LogEvent(std::string_view name, const std::vector<Parameter>& parameters);

    // Writes the buffered lines now.
    void Flush();

    const std::filesystem::path& file() const { return file_; }
    // Identifies this run's lines in a file that collects many runs.
    const std::string& runId() const { return runId_; }

  private:
    void Append(std::string_view name, const std::vector<Parameter>& parameters);
    bool Open();

    std::filesystem::path file_;
    std::string runId_;
    DependencyStatus dependencyResult_ = DependencyStatus::Available;
    double dependencyLatency_ = 0.05;
    bool collectionEnabled_ = true;

    std::string buffer_;  // whole lines not yet written
    bool flushScheduled_ = false;
    int fd_ = -1;
    bool startWithNewline_ = false;  // the file ends inside a line (a torn earlier write)
    bool openFailed_ = false;
    int quitListener_ = 0;
    int focusListener_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
