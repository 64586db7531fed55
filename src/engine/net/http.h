#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/net/http_backend.h"
#include "engine/net/http_request.h"
#include "engine/net/http_response.h"

namespace engine {

// Watches the completions as they reach their callbacks and may answer requests in place of the
// transport: a recording keeps the completions, its replay serves them at the recorded frames.
// Process-wide, since a recording outlives the launches (runtimes) of its session.
class HttpTap {
  public:
    virtual ~HttpTap() = default;
    // Before `request` (named `what`, Http::Identity) goes out: true when the tap answers it
    // itself through Http::Complete, so the transport never sees it.
    virtual bool Intercept(uint64_t /*id*/, std::string_view /*what*/) { return false; }
    // On the main thread, just before a request's callback gets `response` (not for a URL that
    // Send refuses itself: that answer needs no keeping).
    virtual void Delivered(std::string_view /*what*/, const HttpResponse& /*response*/) {}
};

// The engine's HTTP facility. Requests run off the main thread; every callback runs on the main
// thread through MainThread, never inside Send. Main thread only.
class Http {
  public:
    using Callback = std::function<void(const HttpResponse&)>;

    // Returns the request's id (never 0). A URL that is not http:// or https:// fails with an
    // error response, delivered like any other.
    static uint64_t Send(HttpRequest request, Callback callback);
    // The callback of a cancelled request never runs, even if its answer is already queued.
    static void Cancel(uint64_t id);
    // Requests whose callback has neither run nor been cancelled.
    static size_t InFlight();

    static bool IsSupportedUrl(std::string_view url);
    // What names a request in a recording: "GET url" or "POST url".
    static std::string Identity(const HttpRequest& request);

    // True until the request's callback ran or it was cancelled (or its launch ended). Ids count
    // on across runtimes, so an earlier launch's id never names a later launch's request.
    static bool Pending(uint64_t id);
    // Answers a request the tap intercepted: its callback gets `response` in the next drain.
    // Ignored for an id that is not pending.
    static void Complete(uint64_t id, HttpResponse response);
    // Null: none. The tap outlives its use or is unset first.
    static void SetTap(HttpTap* tap);

    // Replaces the transport (the default is CurlHttpBackend; FetchHttpBackend in the browser).
    // Requests in flight are dropped without callbacks.
    static void SetBackend(std::unique_ptr<HttpBackend> backend);
    // Stops the transport and drops every request; the front-ends call it before exit.
    static void Shutdown();
};

}  // namespace engine
