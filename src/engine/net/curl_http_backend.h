#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/net/http_backend.h"

namespace engine {

// libcurl on one worker thread driving a multi handle: up to `maxConcurrent` transfers run at
// once, the rest wait in a queue; past `maxRequests` in total a request fails at once rather than
// piling up behind a stalled server.
class CurlHttpBackend : public HttpBackend {
  public:
    explicit CurlHttpBackend(size_t maxConcurrent = 8, size_t maxRequests = 64);
    ~CurlHttpBackend() override;

    CurlHttpBackend(const CurlHttpBackend&) = delete;
    CurlHttpBackend& operator=(const CurlHttpBackend&) = delete;

    void Start(uint64_t id, HttpRequest request, Completion done) override;
    void Cancel(uint64_t id) override;

  private:
    struct Transfer;

    void Run();
    void Begin(std::unique_ptr<Transfer> transfer);
    void Finish(Transfer& transfer, int result);
    void Drop(uint64_t id);

    const size_t maxConcurrent_;
    const size_t maxRequests_;
    void* multi_;  // CURLM*, kept out of this header

    std::mutex mutex_;  // guards the three fields below
    std::deque<std::unique_ptr<Transfer>> queued_;
    std::vector<uint64_t> cancelled_;
    size_t requestCount_ = 0;  // queued plus running
    bool stopping_ = false;

    // Worker thread only.
    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> running_;
    std::thread worker_;
};

}  // namespace engine
