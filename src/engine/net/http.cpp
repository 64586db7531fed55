#include "engine/net/http.h"

#include <unordered_map>
#include <utility>

#include "engine/main_thread.h"
#ifdef __EMSCRIPTEN__
#include "engine/net/fetch_http_backend.h"
#else
#include "engine/net/curl_http_backend.h"
#endif

namespace engine {
namespace {

struct State {
    State() {
        // The main-thread queue must outlive the transport, whose worker may still post while
        // this state is destroyed at exit.
        MainThread::Pending();
    }
    std::unique_ptr<HttpBackend> backend;
    std::unordered_map<uint64_t, Http::Callback> callbacks;
    uint64_t nextId = 1;
};

State& S() {
    static State state;
    return state;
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

void PostResult(uint64_t id, HttpResponse response) {
    MainThread::Post([id, response = std::move(response)] { Deliver(id, response); });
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
        PostResult(id, std::move(refused));
        return id;
    }
    Backend().Start(id, std::move(request),
                    [id](HttpResponse response) { PostResult(id, std::move(response)); });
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
