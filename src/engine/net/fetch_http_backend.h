#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/net/http_backend.h"

namespace engine {

// The browser's fetch, through emscripten_fetch, in the browser build. Answers arrive on the
// page's one thread. The page's origin rules apply: another origin answers only with CORS
// headers.
class FetchHttpBackend : public HttpBackend {
  public:
    FetchHttpBackend() = default;
    ~FetchHttpBackend() override;
    FetchHttpBackend(const FetchHttpBackend&) = delete;
    FetchHttpBackend& operator=(const FetchHttpBackend&) = delete;

    void Start(uint64_t id, HttpRequest request, Completion done) override;
    void Cancel(uint64_t id) override;

    struct Transfer;

  private:
    std::unordered_map<uint64_t, Transfer*> running_;
};

}  // namespace engine
