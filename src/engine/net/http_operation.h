#pragma once

#include <cstdint>
#include <memory>

#include "engine/net/http_request.h"
#include "engine/net/http_response.h"

namespace engine {

// An HTTP request that a routine awaits:
//     HttpResponse response = co_await HttpOperation(request);
// The request starts on construction; destroying the operation first (the routine stopped)
// cancels it. Main thread only.
class HttpOperation {
  public:
    explicit HttpOperation(HttpRequest request);
    ~HttpOperation();
    HttpOperation(const HttpOperation&) = delete;
    HttpOperation& operator=(const HttpOperation&) = delete;

    bool ready() const;
    // The response once ready(); an empty one before.
    HttpResponse result() const;

  private:
    struct Outcome;
    std::shared_ptr<Outcome> outcome_;
    uint64_t id_ = 0;
};

}  // namespace engine
