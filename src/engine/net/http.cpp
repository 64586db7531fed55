#include "engine/net/http.h"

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
    MainThreadQueue& queue = Runtime::Current().mainThread();
    std::unique_ptr<HttpBackend> backend;
    std::unordered_map<uint64_t, Http::Callback> callbacks;
    uint64_t nextId = 1;
};

State& S() {
    return Runtime::Current().Get<State>();
}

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
    Http::Callback callback = std::move(it->second);
    s.callbacks.erase(it);
    if (callback) callback(response);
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

uint64_t Http::Send(HttpRequest request, Callback callback) {
    State& s = S();
    uint64_t id = s.nextId++;
    s.callbacks.emplace(id, std::move(callback));
    if (!IsSupportedUrl(request.url)) {
        HttpResponse refused;
        refused.error = "unsupported URL (only http:// and https://): " + request.url;
        PostResult(s.queue, id, std::move(refused));
        return id;
    }
    Backend().Start(id, std::move(request), [id, &queue = s.queue](HttpResponse response) {
        PostResult(queue, id, std::move(response));
    });
    return id;
}

void Http::Cancel(uint64_t id) {
    State& s = S();
    if (s.callbacks.erase(id) == 0) return;
    if (s.backend) s.backend->Cancel(id);
}

size_t Http::InFlight() {
    return S().callbacks.size();
}

void Http::SetBackend(std::unique_ptr<HttpBackend> backend) {
    State& s = S();
    s.callbacks.clear();
    s.backend = std::move(backend);
}

void Http::Shutdown() {
    SetBackend(nullptr);
}

}  // namespace engine
