#pragma once

#include <cstdint>
#include <functional>

#include "engine/net/http_request.h"
#include "engine/net/http_response.h"

namespace engine {

// The transport under `Http`: libcurl on desktop and headless, the browser's fetch on the web.
// A backend knows nothing of the main thread; `Http` hands its results over.
class HttpBackend {
  public:
    using Completion = std::function<void(HttpResponse)>;

    virtual ~HttpBackend() = default;

    // Starts the exchange. `done` runs once, on any thread (possibly inside this call), unless
    // the request is cancelled or the backend destroyed first.
    virtual void Start(uint64_t id, HttpRequest request, Completion done) = 0;
    // Abandons the exchange; its `done` is not called afterwards. Unknown ids are ignored.
    virtual void Cancel(uint64_t id) = 0;
};

}  // namespace engine
