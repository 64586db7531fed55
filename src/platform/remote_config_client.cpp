/*
 * Loads a flat JSON document of settings from a file or URL and moves it through two stages:
 * fetched_ holds the last good read, active_ holds what callers see. FetchAsync and Poll both go
 * through ReadSource and may fill fetched_; ActivateAsync copies it to active_ and writes it to
 * the store file, which the constructor reads back. Callbacks are posted to the main thread with a
 * weak reference to alive_, so those still queued when the client is destroyed do nothing. Polling
 * is a chain of delayed posts tied to a generation number, and changing that number ends the
 * chain.
 */
#include "platform/remote_config_client.h"

#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/app.h"
#include "engine/file_system.h"
#include "engine/json_text.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/net/http.h"
#include "engine/runtime.h"

namespace platform {
namespace {

using Values = std::map<std::string, std::string, std::less<>>;
using Error = RemoteConfigClient::RemoteConfigError;

// The run's default instance, made on first use.
struct DefaultRemoteConfigClient {
    std::unique_ptr<RemoteConfigClient> instance;
};

// Returned by reference so that DefaultInstance can fill the slot. It lives in the current
// runtime, not in a static variable, so a new runtime begins with an empty one.
std::unique_ptr<RemoteConfigClient>& DefaultSlot() {
    return engine::Runtime::Current().Get<DefaultRemoteConfigClient>().instance;
}

std::filesystem::path BundledSource() {
    return engine::App::Get().assetsFolder() / "RemoteConfig" / "remote_config.json";
}

// "scheme://..." as opposed to a file path.
bool IsUrl(std::string_view source) {
    size_t colon = source.find("://");
    if (colon == std::string_view::npos || colon == 0) return false;
    for (char c : source.substr(0, colon)) {
        bool schemeChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!schemeChar) return false;
    }
    return true;
}

// Flattens the document to text values. One unsuitable value rejects the whole document, so a
// caller gets either every key or nullopt with the reason in `error`.
std::optional<Values> ParseDocument(std::string_view text, std::string& error) {
    std::string fault;
    const std::optional<nlohmann::json> parsed = engine::ParseJson(text, fault);
    if (!parsed) {
        error = "the document is not valid JSON at " + fault;
        return std::nullopt;
    }
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object()) {
        error = "the document is not a JSON object";
        return std::nullopt;
    }
    Values values;
    for (const auto& [key, value] : doc.items()) {
        if (value.is_string()) {
            // get() gives the bare characters; dump() would keep the JSON quotes and escapes.
            values[key] = value.get<std::string>();
        } else if (value.is_boolean() || value.is_number()) {
            // Numbers and booleans keep their JSON spelling: 1 becomes "1", true becomes "true",
            // 2.0 becomes "2.0". Null, arrays and objects fall through to the error below.
            values[key] = value.dump();
        } else {
            error = "the value of \"" + key + "\" is not a string, number or boolean";
            return std::nullopt;
        }
    }
    return values;
}

engine::FileResult ReadDocumentFile(engine::FileSystem& fs, const std::filesystem::path& file,
                                    std::string& text) {
    // The size is checked before reading so that an oversized file is never loaded. When the size
    // cannot be had, ec is set and the check is skipped, which leaves ReadFile to report the
    // reason. A file of exactly 1048576 bytes still passes.
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > RemoteConfigClient::MaxDocumentBytes) {
        return engine::FileResult::Failure(file.string() + " is larger than " +
                                           std::to_string(RemoteConfigClient::MaxDocumentBytes) +
                                           " bytes");
    }
    return fs.ReadFile(file, text);
}

// Compares in two passes: the first finds added and altered keys, the second removed ones, so no
// key is listed twice. From {a:1, b:2} to {b:3, c:4} they give b, c and then a.
std::vector<std::string> ChangedKeys(const Values& before, const Values& after) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : after) {
        auto it = before.find(key);
        if (it == before.end() || it->second != value) keys.push_back(key);
    }
    for (const auto& [key, value] : before) {
        if (!after.contains(key)) keys.push_back(key);
    }
    // Both passes run in key order, but the removed keys come after the others, so the joined list
    // has to be sorted again.
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace

const char* RemoteConfigClient::ErrorName(RemoteConfigError error) {
    switch (error) {
        case Error::None:
            return "None";
        case Error::Unknown:
            return "Unknown";
        case Error::ConfigUpdateStreamError:
            return "ConfigUpdateStreamError";
        case Error::ConfigUpdateMessageInvalid:
            return "ConfigUpdateMessageInvalid";
        case Error::ConfigUpdateNotFetched:
            return "ConfigUpdateNotFetched";
        case Error::ConfigUpdateUnavailable:
            return "ConfigUpdateUnavailable";
    }
    // Reached only by a value that is not one of the enumerators, such as one cast from an
    // integer.
    return "Unknown";
}

RemoteConfigClient::RemoteConfigClient(std::filesystem::path dataFolder, engine::FileSystem& files)
    : files_(files), storeFile_(std::move(dataFolder) / StoreFileName) {
    // No store file is the normal state before the first activation, so it is not logged.
    if (!files_.Exists(storeFile_)) return;
    std::string text;
    // An unreadable file is left where it is, unlike a damaged one, and the client starts with no
    // active values.
    if (auto r = files_.ReadFile(storeFile_, text); !r) {
        engine::Log::Warning("Remote config: cannot read the activated values: " + r.error);
        return;
    }
    std::string fault;
    const std::optional<nlohmann::json> doc = engine::ParseJson(text, fault);
    // The order matters: `doc` has to hold an object before "values" is looked up in it. If
    // parsing failed, `fault` already holds the position given by ParseJson.
    bool valid = doc && doc->is_object() && doc->contains("values") && (*doc)["values"].is_object();
    // Values are collected in a local map and moved to active_ only at the end, so a bad entry
    // halfway through leaves active_ empty, not partly filled.
    Values values;
    if (valid) {
        for (const auto& [key, value] : (*doc)["values"].items()) {
            // Persist writes strings only, so a number or boolean here counts as damage, although
            // the same value would be accepted in a source document.
            if (!value.is_string()) {
                valid = false;
                fault = "/values/" + key + ": not a string";
                break;
            }
            values[key] = value.get<std::string>();
        }
    } else if (doc) {
        fault = "the document: not an object with \"values\"";
    }
    if (!valid) {
        // Kept aside for a look; the next activation writes a fresh file.
        std::filesystem::path aside = storeFile_;
        aside += ".damaged";
        files_.Rename(storeFile_, aside);
        engine::Log::Warning("Remote config: the activated values in " + storeFile_.string() +
                             " are damaged; starting without them (moved to " + aside.string() +
                             "; at " + fault + ")");
        return;
    }
    active_ = std::move(values);
}

RemoteConfigClient::~RemoteConfigClient() = default;

RemoteConfigClient& RemoteConfigClient::DefaultInstance() {
    auto& slot = DefaultSlot();
    if (!slot) slot = std::make_unique<RemoteConfigClient>(engine::App::Get().dataFolder());
    return *slot;
}

std::string RemoteConfigClient::source() const {
    return source_.empty() ? BundledSource().string() : source_;
}

// Reads and parses the source, then calls `done` once with either the values or an error and
// reason. `done` is skipped if the client has gone by then, so callers may capture `this` in it
// without a check of their own.
void RemoteConfigClient::ReadSource(ReadDone done) {
    std::weak_ptr<bool> alive = alive_;
    // Delivers a result that is already known after latency_ seconds, so that `done` never runs
    // inside the call. It moves `done` out of the enclosing function, so it can be used once per
    // read, and each use is followed by a return or the end.
    auto later = [this, alive, &done](std::optional<Values> values, Error error,
                                      std::string reason) {
        engine::MainThread::PostAfter(
            latency_, [alive, done = std::move(done), values = std::move(values), error,
                       reason = std::move(reason)]() mutable {
                if (alive.lock()) done(std::move(values), error, std::move(reason));
            });
    };
    // Being offline fails file sources too, including the bundled one, since they stand in for a
    // remote service.
    if (!engine::App::Get().online()) {
        later(std::nullopt, Error::ConfigUpdateStreamError, "the network is unreachable");
        return;
    }
    const std::string src = source();
    if (IsUrl(src)) {
        if (!engine::Http::IsSupportedUrl(src)) {
            later(std::nullopt, Error::ConfigUpdateStreamError, "unsupported source " + src);
            return;
        }
        engine::HttpRequest request;
        request.url = src;
        request.connectTimeoutSeconds = 5.0;
        request.totalTimeoutSeconds = 10.0;
        // The same limit that ReadDocumentFile sets for files.
        request.maxBodyBytes = MaxDocumentBytes;
        // The simulated latency is not added here; `done` runs when the response arrives. `src` is
        // captured by value because the messages need it after this function has returned.
        engine::Http::Send(std::move(request), [alive, done = std::move(done),
                                                src](const engine::HttpResponse& response) {
            if (!alive.lock()) return;
            if (!response.ok()) {
                done(std::nullopt, Error::ConfigUpdateStreamError,
                     "cannot fetch " + src + ": " + response.error);
                return;
            }
            std::string reason;
            std::optional<Values> values = ParseDocument(response.body, reason);
            // Testing `values` beside the move is sound: an optional that has been moved from
            // still reports that it holds a value.
            done(std::move(values), values ? Error::None : Error::ConfigUpdateMessageInvalid,
                 src + ": " + reason);
        });
        return;
    }
    // The file is read now and only the result is delayed, so an edit made during the latency is
    // not seen until the next read.
    std::string text;
    if (auto r = ReadDocumentFile(files_, src, text); !r) {
        later(std::nullopt, Error::ConfigUpdateStreamError, r.error);
        return;
    }
    std::string reason;
    std::optional<Values> values = ParseDocument(text, reason);
    Error error = values ? Error::None : Error::ConfigUpdateMessageInvalid;
    later(std::move(values), error, src + ": " + reason);
}

void RemoteConfigClient::FetchAsync(double cacheExpirationSeconds,
                                    std::function<void(const FetchTask&)> continuation) {
    std::weak_ptr<bool> alive = alive_;
    const auto now = std::chrono::system_clock::now();
    // The epoch test is needed because a very long expiration would otherwise make a client that
    // never fetched look fresh. A fetch 30 seconds old is fresh for an expiration of 60, but not
    // for 0, since 30 < 0 is false.
    const bool fresh =
        info_.fetchTime != std::chrono::system_clock::time_point{} &&
        std::chrono::duration<double>(now - info_.fetchTime).count() < cacheExpirationSeconds;
    if (fresh) {
        engine::MainThread::Post([this, alive, continuation = std::move(continuation)] {
            if (!alive.lock()) return;
            // Answering from the cache sets the status to Success even if a later read had failed;
            // the fetch time and fetched_ stay as they were.
            info_.lastFetchStatus = LastFetchStatus::Success;
            if (continuation) continuation(FetchTask{});
        });
        return;
    }
    ReadSource([this, continuation = std::move(continuation)](std::optional<Values> values, Error,
                                                              std::string reason) {
        FetchTask task;
        if (values) {
            // Replaced only on success. After a failed fetch the previous values remain and can
            // still be activated.
            fetched_ = std::move(values);
            info_.lastFetchStatus = LastFetchStatus::Success;
            info_.fetchTime = std::chrono::system_clock::now();
            info_.failureReason.clear();
        } else {
            engine::Log::Warning("Remote config: fetch failed: " + reason);
            info_.lastFetchStatus = LastFetchStatus::Failure;
            info_.failureReason = reason;
            task.isFaulted = true;
            task.error = std::move(reason);
        }
        if (continuation) continuation(task);
    });
}

std::string RemoteConfigClient::fetchTimeText() const {
    // Without a successful fetch this formats the epoch in local time. The text takes 19
    // characters and a terminator, well within the 32 of the buffer.
    std::time_t t = std::chrono::system_clock::to_time_t(info_.fetchTime);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void RemoteConfigClient::ActivateAsync(std::function<void(bool changed)> continuation) {
    engine::MainThread::Post(
        [this, alive = std::weak_ptr<bool>(alive_), continuation = std::move(continuation)] {
            if (!alive.lock()) return;
            // False when nothing was fetched or the fetched values equal the active ones; the
            // store file is then not rewritten.
            const bool changed = fetched_ && *fetched_ != active_;
            if (changed) {
                // Copied, not moved, because Poll goes on comparing new documents with fetched_.
                active_ = *fetched_;
                Persist();
            }
            if (continuation) continuation(changed);
        });
}

void RemoteConfigClient::Persist() {
    // The "values" wrapper is the shape that the constructor looks for; change both together. A
    // failed write is only logged, so the new values hold for this run but are not stored.
    nlohmann::json doc = {{"values", active_}};
    if (auto r = engine::ReplaceFileAtomically(files_, storeFile_, doc.dump(2) + "\n"); !r) {
        engine::Log::Error("Remote config: cannot store the activated values: " + r.error);
    }
}

std::vector<std::string> RemoteConfigClient::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(active_.size());
    for (const auto& [key, value] : active_)
        keys.push_back(key);
    return keys;
}

RemoteConfigValue RemoteConfigClient::GetValue(std::string_view key) const {
    auto it = active_.find(key);
    // An absent key gives a default value: empty text with Source::Static.
    if (it == active_.end()) return {};
    return RemoteConfigValue(it->second, RemoteConfigValue::Source::Remote);
}

int RemoteConfigClient::AddConfigUpdateListener(std::function<void(const ConfigUpdate&)> listener) {
    // Ids count up from 1 and are not reused, so removing with an old id cannot hit a newer
    // listener.
    int id = nextListenerId_++;
    listeners_.push_back({id, std::move(listener)});
    if (!polling_) {
        polling_ = true;
        // Cleared so that a new chain reports a failure even if listeners of an earlier chain were
        // already told of it.
        watchError_ = Error::None;
        int generation = ++pollGeneration_;
        engine::MainThread::PostAfter(PollIntervalSeconds,
                                      [this, alive = std::weak_ptr<bool>(alive_), generation] {
                                          if (alive.lock()) Poll(generation);
                                      });
    }
    return id;
}

void RemoteConfigClient::RemoveConfigUpdateListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
    // Raising the generation with the last removal makes a waiting timer or a read in flight end
    // quietly. A listener added right afterwards starts its own chain, and the two never run side
    // by side.
    if (listeners_.empty() && polling_) {
        polling_ = false;
        ++pollGeneration_;
    }
}

// One step of the chain. The next step is posted only after the read has finished, so reads of one
// chain do not overlap; a file source with the default latency is read about every 1.05 seconds.
void RemoteConfigClient::Poll(int generation) {
    if (generation != pollGeneration_) return;
    ReadSource([this, generation](std::optional<Values> values, Error error, std::string reason) {
        // Polling may have stopped during the read; the result is then dropped and fetched_ is not
        // touched.
        if (generation != pollGeneration_) return;
        ConfigUpdate update;
        bool report = false;
        if (!values) {
            // Once per failure, not once per poll.
            if (error != watchError_) {
                engine::Log::Warning("Remote config: update check failed: " + reason);
                watchError_ = error;
                update.error = error;
                report = true;
            }
        } else {
            watchError_ = Error::None;
            // The active values are the baseline until something has been fetched, so the first
            // poll after a restart reports only what differs from the stored values.
            update.updatedKeys = ChangedKeys(fetched_ ? *fetched_ : active_, *values);
            if (!update.updatedKeys.empty()) {
                fetched_ = std::move(values);
                info_.lastFetchStatus = LastFetchStatus::Success;
                info_.fetchTime = std::chrono::system_clock::now();
                report = true;
            }
        }
        if (report) {
            // Listeners are called from a copy of the ids, since a callback may change listeners_
            // and invalidate its iterators. One added during the calls first hears of the next
            // report.
            std::vector<int> ids;
            for (const Listener& l : listeners_)
                ids.push_back(l.id);
            for (int id : ids) {
                // A listener may remove itself or another one.
                auto it = std::find_if(listeners_.begin(), listeners_.end(),
                                       [id](const Listener& l) { return l.id == id; });
                if (it != listeners_.end()) {
                    // The function is copied because a listener that removes itself would
                    // otherwise destroy the function object while it runs.
                    auto fn = it->fn;
                    fn(update);
                }
            }
        }
        // A callback may have removed the last listener, so the generation is checked again before
        // the next step is posted.
        if (generation != pollGeneration_) return;
        engine::MainThread::PostAfter(PollIntervalSeconds,
                                      [this, alive = std::weak_ptr<bool>(alive_), generation] {
                                          if (alive.lock()) Poll(generation);
                                      });
    });
}

bool RemoteConfigClient::SetSourceValue(const std::string& key, const std::string& valueText,
                                        std::string& error) {
    if (source_.empty()) {
        error = "no remote config source file is set (the bundled default is not changed)";
        return false;
    }
    if (IsUrl(source_)) {
        error = "the remote config source is a URL, not a file: " + source_;
        return false;
    }
    // The ordered type keeps the file's existing key order; a new key is added at the end.
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    if (files_.Exists(source_)) {
        std::string text;
        if (auto r = ReadDocumentFile(files_, source_, text); !r) {
            error = r.error;
            return false;
        }
        std::string fault;
        std::optional<nlohmann::ordered_json> parsed =
            engine::ParseJson<nlohmann::ordered_json>(text, fault);
        if (!parsed || !parsed->is_object()) {
            error =
                source_ + " does not hold a JSON object" + (parsed ? "" : " (at " + fault + ")");
            return false;
        }
        doc = std::move(*parsed);
    }
    // Parsing without exceptions marks bad text as discarded. "12" is stored as a number and
    // "true" as a boolean, while "abc", "null" and "[1]" are stored as strings exactly as typed.
    nlohmann::ordered_json value = nlohmann::ordered_json::parse(valueText, nullptr, false);
    if (!value.is_discarded() && (value.is_number() || value.is_boolean())) {
        doc[key] = std::move(value);
    } else {
        doc[key] = valueText;
    }
    // Invalid UTF-8 in the text is written as the replacement character; the default handler would
    // throw.
    const std::string text =
        doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    if (auto r = engine::ReplaceFileAtomically(files_, source_, text); !r) {
        error = r.error;
        return false;
    }
    return true;
}

}  // namespace platform
