/*
 * Buffers analytics events as JSON lines and appends them to a file in batches. LogEvent goes
 * through Append, which serialises the event into the buffer and either flushes at once or
 * schedules one delayed flush. Flush takes the whole buffer, opens the file on first need and
 * writes the batch, remembering whether the file was left inside a line. Delayed tasks hold a weak
 * reference to alive_, so they do nothing once the client is gone.
 */
#include "platform/analytics_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/runtime.h"

namespace platform {
namespace {

// Past this much unwritten text a flush happens at once rather than at the next tick.
constexpr size_t kMaxBuffered = 256u << 10;

// Four random 32-bit words, zero-padded to eight hex digits each, make 32 characters; the 33rd
// byte holds the terminator.
std::string NewRunId() {
    std::random_device device;
    std::uniform_int_distribution<uint32_t> word;
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", word(device), word(device), word(device),
                  word(device));
    return text;
}

// Seconds and milliseconds come from the same clock reading, so they cannot disagree around a
// second boundary. The milliseconds are padded to three digits: 7 ms prints as ".007Z".
std::string UtcNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis));
    return text;
}

// The run's default instance, made on first use.
struct DefaultAnalyticsClient {
    std::unique_ptr<AnalyticsClient> instance;
};

// The slot belongs to the current runtime and stays null until DefaultInstance fills it, so a new
// runtime starts without a client.
std::unique_ptr<AnalyticsClient>& DefaultSlot() {
    return engine::Runtime::Current().Get<DefaultAnalyticsClient>().instance;
}

}  // namespace

AnalyticsClient::Parameter::Parameter(std::string n, std::string v)
    : name(std::move(n)), value(std::move(v)) {}
// The pointer must not be null, since a std::string is built from it.
AnalyticsClient::Parameter::Parameter(std::string n, const char* v)
    : name(std::move(n)), value(std::string(v)) {}
AnalyticsClient::Parameter::Parameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
// Without this overload an int argument would be ambiguous between int64_t and double. Widening it
// keeps the variant to one integer type.
AnalyticsClient::Parameter::Parameter(std::string n, int v)
    : name(std::move(n)), value(static_cast<int64_t>(v)) {}
AnalyticsClient::Parameter::Parameter(std::string n, double v) : name(std::move(n)), value(v) {}

const char* AnalyticsClient::DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

// Does not touch the file. Both listeners capture this, so the destructor has to remove them.
AnalyticsClient::AnalyticsClient(std::filesystem::path file)
    : file_(std::move(file)), runId_(NewRunId()) {
    engine::App& app = engine::App::Get();
    quitListener_ = app.AddQuitListener([this] { Flush(); });
    // A phone may kill a backgrounded app without warning.
    focusListener_ = app.AddFocusListener([this](bool focused) {
        if (!focused) Flush();
    });
}

// Listeners go first so that the app cannot call into a dying object. The last flush may open the
// file itself, which is why the descriptor is tested and closed after it.
AnalyticsClient::~AnalyticsClient() {
    engine::App::Get().RemoveListener(quitListener_);
    engine::App::Get().RemoveListener(focusListener_);
    Flush();
    if (fd_ >= 0) ::close(fd_);
}

AnalyticsClient& AnalyticsClient::DefaultInstance() {
    auto& slot = DefaultSlot();
    if (!slot) {
        slot = std::make_unique<AnalyticsClient>(engine::App::Get().dataFolder() / FileName);
    }
    return *slot;
}

void AnalyticsClient::CheckAndFixDependenciesAsync(
    std::function<void(DependencyStatus)> continuation) {
    // The status is copied now, so a later SetDependencyCheckResult affects later checks and not
    // this one. An empty continuation is ignored.
    engine::MainThread::PostAfter(dependencyLatency_,
                                  [alive = std::weak_ptr<bool>(alive_), status = dependencyResult_,
                                   continuation = std::move(continuation)] {
                                      if (alive.lock() && continuation) continuation(status);
                                  });
}

void AnalyticsClient::LogEvent(std::string_view name) {
    Append(name, {});
}

void AnalyticsClient::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
    Append(name, parameters);
}

void AnalyticsClient::Append(std::string_view name, const std::vector<Parameter>& parameters) {
    if (!collectionEnabled_) return;
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const Parameter& p : parameters) {
        // The variant's held type picks the JSON type, so numbers stay numbers. If a name occurs
        // twice, the later value replaces the earlier one.
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    }
    nlohmann::ordered_json line = {
        {"time", UtcNow()}, {"run", runId_}, {"event", name}, {"params", std::move(params)}};
    // Invalid UTF-8 in a name or value must not cost the event (or throw).
    buffer_ += line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    buffer_ += '\n';

    // The flag keeps one tick pending for many events: the first schedules it and those that
    // follow join its batch. A tick that finds the buffer already emptied by another flush returns
    // without writing.
    if (buffer_.size() >= kMaxBuffered) {
        Flush();
    } else if (!flushScheduled_) {
        flushScheduled_ = true;
        engine::MainThread::PostAfter(FlushIntervalSeconds,
                                      [alive = std::weak_ptr<bool>(alive_), this] {
                                          if (alive.lock()) Flush();
                                      });
    }
}

bool AnalyticsClient::Open() {
    if (fd_ >= 0) return true;
    if (openFailed_) return false;
    // Read access is needed for the pread below, which looks at the last byte; O_APPEND puts every
    // write at the end of the file.
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        // The flag is not cleared again, so this client never retries the open, and later flushes
        // discard their batches.
        openFailed_ = true;  // one error line, not one per second
        engine::Log::Error("Analytics: cannot open " + file_.string() + ": " +
                           std::strerror(errno) + "; events are dropped");
        return false;
    }
    struct stat st {};
    // Starts as a newline so that an empty file, or one whose last byte cannot be read, counts as
    // ending on a line boundary.
    char last = '\n';
    if (::fstat(fd_, &st) == 0 && st.st_size > 0 && ::pread(fd_, &last, 1, st.st_size - 1) == 1 &&
        last != '\n') {
        startWithNewline_ = true;
    }
    return true;
}

void AnalyticsClient::Flush() {
    // Reset before the early returns; otherwise a flush that writes nothing would leave the flag
    // set and Append would stop scheduling ticks.
    flushScheduled_ = false;
    if (buffer_.empty()) return;
    std::string batch;
    // Emptying the buffer before the open keeps it from growing without bound when the file cannot
    // be opened.
    batch.swap(buffer_);
    if (!Open()) return;
    // Ends the torn line with a newline, so the damage stays in that line and the new events
    // parse.
    if (startWithNewline_) batch.insert(batch.begin(), '\n');

    size_t written = 0;
    // write may accept part of the batch, so the loop continues from the first unwritten byte, and
    // an interrupted call is repeated. On another error the rest of the batch is lost: if 120 of
    // 300 bytes got out and byte 119 is not a newline, the next batch starts with one. If nothing
    // got out, the flag keeps its earlier value.
    while (written < batch.size()) {
        ssize_t n = ::write(fd_, batch.data() + written, batch.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            engine::Log::Error("Analytics: cannot write " + file_.string() + ": " +
                               std::strerror(errno));
            break;
        }
        written += static_cast<size_t>(n);
    }
    // Whatever got out, the next batch must begin on a line boundary.
    if (written > 0) startWithNewline_ = batch[written - 1] != '\n';
}

}  // namespace platform
