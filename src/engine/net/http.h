#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/net/http_backend.h"
#include "engine/net/http_request.h"
#include "engine/net/http_response.h"

namespace engine {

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

    // Replaces the transport (the default is CurlHttpBackend; FetchHttpBackend in the browser).
    // Requests in flight are dropped without callbacks.
    static void SetBackend(std::unique_ptr<HttpBackend> backend);
    // Stops the transport and drops every request; the front-ends call it before exit.
    static void Shutdown();
};

}  // namespace engine
