/*
 * Matches HTTP answers to their callbacks on the main thread. Send files the callback under a new
 * id; then the tap, the transport or an immediate refusal supplies a response, which PostResult
 * puts on the runtime's main-thread queue for Deliver to hand over in a later drain. The callbacks
 * map decides what is still wanted: Cancel and SetBackend remove entries, and an answer without
 * one is discarded.
 */
#include "engine/net/http.h"

#include <atomic>
#include <unordered_map>
#include <utility>

#include "engine/main_thread.h"
#include "engine/runtime.h"
#ifdef __EMSCRIPTEN__
#include "engine/net/fetch_http_backend.h"
#else
#include "engine/net/curl_http_backend.h"
#endif

namespace engine {
namespace {

// The run's requests. Its runtime keeps the main-thread queue past this state, so the
// transport's worker may still post while the state goes.
struct State {
    struct Waiting {
        Http::Callback callback;
        std::string what;  // Http::Identity; empty for a URL refused without a transport
    };
    MainThreadQueue& queue = Runtime::Current().mainThread();
    std::unique_ptr<HttpBackend> backend;
    std::unordered_map<uint64_t, Waiting> callbacks;
};

std::atomic<uint64_t> nextId{1};
HttpTap* tap = nullptr;

State& S() {
    return Runtime::Current().Get<State>();
}

// Creates the default transport on first need, so a run whose requests are all refused or answered
// by the tap starts none. After Shutdown, the next request that needs one creates it again.
HttpBackend& Backend() {
    State& s = S();
#ifdef __EMSCRIPTEN__
    if (!s.backend) s.backend = std::make_unique<FetchHttpBackend>();
#else
    if (!s.backend) s.backend = std::make_unique<CurlHttpBackend>();
#endif
    return *s.backend;
}

void Deliver(uint64_t id, const HttpResponse& response) {
    State& s = S();
    auto it = s.callbacks.find(id);
    if (it == s.callbacks.end()) return;  // cancelled
    State::Waiting waiting = std::move(it->second);
    // The entry goes before the callback runs, so the callback may send further requests, and a
    // second answer for the id finds nothing.
    s.callbacks.erase(it);
    if (tap && !waiting.what.empty()) tap->Delivered(waiting.what, response);
    if (waiting.callback) waiting.callback(response);
}

// From any thread: the queue is the request's runtime's, not whichever is current then.
void PostResult(MainThreadQueue& queue, uint64_t id, HttpResponse response) {
    queue.PostAfter(0.0, [id, response = std::move(response)] { Deliver(id, response); });
}

}  // namespace

bool Http::IsSupportedUrl(std::string_view url) {
    auto hasPrefix = [url](std::string_view prefix) {
        if (url.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    return hasPrefix("http://") || hasPrefix("https://");
}

std::string Http::Identity(const HttpRequest& request) {
    return (request.method == HttpRequest::Method::Post ? "POST " : "GET ") + request.url;
}

uint64_t Http::Send(HttpRequest request, Callback callback) {
    State& s = S();
    const uint64_t id = nextId++;
    if (!IsSupportedUrl(request.url)) {
        s.callbacks.emplace(id, State::Waiting{std::move(callback), {}});
        HttpResponse refused;
        refused.error = "unsupported URL (only http:// and https://): " + request.url;
        PostResult(s.queue, id, std::move(refused));
        return id;
    }
    // Filed before the tap is asked, because Complete ignores an id without an entry. Identity
    // must also read the request before it is moved to the backend.
    const std::string& what =
        s.callbacks.emplace(id, State::Waiting{std::move(callback), Identity(request)})
            .first->second.what;
    if (tap && tap->Intercept(id, what)) return id;
    Backend().Start(id, std::move(request), [id, &queue = s.queue](HttpResponse response) {
        PostResult(queue, id, std::move(response));
    });
    return id;
}

void Http::Cancel(uint64_t id) {
    State& s = S();
    // Removing the entry is what silences the callback. The backend is then read directly, so that
    // cancelling does not create one.
    if (s.callbacks.erase(id) == 0) return;
    if (s.backend) s.backend->Cancel(id);
}

size_t Http::InFlight() {
    return S().callbacks.size();
}

bool Http::Pending(uint64_t id) {
    return S().callbacks.contains(id);
}

void Http::Complete(uint64_t id, HttpResponse response) {
    State& s = S();
    if (s.callbacks.contains(id)) PostResult(s.queue, id, std::move(response));
}

void Http::SetTap(HttpTap* t) {
    tap = t;
}

void Http::SetBackend(std::unique_ptr<HttpBackend> backend) {
    State& s = S();
    // Cleared first, so that whatever the old transport posts while it is destroyed finds no
    // callback.
    s.callbacks.clear();
    s.backend = std::move(backend);
}

void Http::Shutdown() {
    SetBackend(nullptr);
}

}  // namespace engine
