/*
 * Runs HTTP transfers through libcurl's multi interface on a worker thread. Start and Cancel leave
 * work under the mutex and wake the worker; Run takes it up, drives the transfers and passes each
 * finished one to Finish, which calls its completion on the worker thread. requestCount_ rises
 * when a request is queued and falls once, when it is cancelled in the queue, fails to begin or is
 * dropped. Completions are called with the mutex released, so they may call Start or Cancel
 * themselves.
 */
#include "engine/net/curl_http_backend.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

namespace engine {
namespace {

CURLM* Multi(void* multi) {
    return static_cast<CURLM*>(multi);
}

// Negative times count as 0 and the rest round to the nearest millisecond, so 0.25 gives 250.
// libcurl reads 0 as its default connect timeout, or as no total timeout.
long Milliseconds(double seconds) {
    return std::lround(std::max(0.0, seconds) * 1000.0);
}

std::string TooLarge(size_t limit) {
    return "response body larger than " + std::to_string(limit) + " bytes";
}

}  // namespace

// One request with its libcurl handle. It must stay at one address while the handle lives, since
// the handle keeps pointers to it, its error buffer and its POST body; a unique_ptr carries it
// from queued_ through Begin to running_.
struct CurlHttpBackend::Transfer {
    uint64_t id = 0;
    HttpRequest request;
    Completion done;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    bool overLimit = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    static size_t Write(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        size_t n = size * count;
        // The limit is inclusive: with 100 bytes allowed and 90 held, 10 more fit and 11 stop the
        // transfer. overLimit lets Finish tell this abort from other write errors.
        if (t->body.size() + n > t->request.maxBodyBytes) {
            t->overLimit = true;
            return 0;  // anything but n makes libcurl abort the transfer
        }
        t->body.append(data, n);
        return n;
    }

    // Returns false when libcurl refuses the options (an unusable URL, for one).
    bool Configure() {
        easy = curl_easy_init();
        if (!easy) return false;
        const HttpRequest& r = request;
        bool ok = curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str()) == CURLE_OK;
        // Redirects may not lead to file:// or any other scheme.
        ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
        if (!ok) return false;
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        // Keeps libcurl from using signals for its timeouts, which do not suit a process with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "curbside/0.1");
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(r.connectTimeoutSeconds));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(r.totalTimeoutSeconds));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, r.lowSpeedBytesPerSecond);
        // The option takes whole seconds and 0 would turn the check off, so 2.5 becomes 3 and 0
        // becomes 1.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                         std::max(1L, std::lround(std::ceil(r.lowSpeedSeconds))));
        // Refuses a declared length over the limit before any of the body is read.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        for (const auto& [name, value] : r.headers) {
            headers = curl_slist_append(headers, (name + ": " + value).c_str());
        }
        if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        if (r.method == HttpRequest::Method::Post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // libcurl does not copy the body, so it has to stay in request; the explicit size lets
            // it contain null characters.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(r.body.size()));
        }
        return true;
    }
};

// At least one transfer may run, and a total limit below the concurrent one is raised to it: (0,
// 0) gives 1 and 1. The worker starts last because Run uses multi_ at once.
CurlHttpBackend::CurlHttpBackend(size_t maxConcurrent, size_t maxRequests)
    : maxConcurrent_(std::max<size_t>(1, maxConcurrent)),
      maxRequests_(std::max(maxRequests, maxConcurrent_)) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { Run(); });
}

// The wakeup cuts short a poll that could last up to a second. The multi handle goes only after
// the join, as Run still uses it while emptying running_. Requests left in queued_ are destroyed
// without their completions being called.
CurlHttpBackend::~CurlHttpBackend() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(Multi(multi_));
    worker_.join();
    curl_multi_cleanup(Multi(multi_));
}

void CurlHttpBackend::Start(uint64_t id, HttpRequest request, Completion done) {
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    {
        std::lock_guard lock(mutex_);
        if (requestCount_ < maxRequests_) {
            ++requestCount_;
            queued_.push_back(std::move(transfer));
        }
    }
    // Still set only when the limit was reached, as queuing moves it out. The refusal runs on the
    // caller's thread, inside Start.
    if (transfer) {
        HttpResponse refused;
        refused.error = "too many HTTP requests in flight";
        transfer->done(std::move(refused));
        return;
    }
    curl_multi_wakeup(Multi(multi_));
}

void CurlHttpBackend::Cancel(uint64_t id) {
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(queued_.begin(), queued_.end(),
                               [id](const auto& t) { return t->id == id; });
        if (it != queued_.end()) {
            queued_.erase(it);
            --requestCount_;
            return;
        }
        // Not in the queue, so the worker may already have it, and running handles are left to
        // that thread. Drop ignores an id that has finished in the meantime.
        cancelled_.push_back(id);
    }
    curl_multi_wakeup(Multi(multi_));
}

void CurlHttpBackend::Run() {
    std::vector<std::unique_ptr<Transfer>> starting;
    std::vector<uint64_t> cancelled;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            // Transfers taken in this pass count too: with 8 allowed, 6 running and 5 queued, two
            // start and three wait.
            while (!queued_.empty() && running_.size() + starting.size() < maxConcurrent_) {
                starting.push_back(std::move(queued_.front()));
                queued_.pop_front();
            }
            cancelled.swap(cancelled_);
        }
        for (auto& transfer : starting)
            Begin(std::move(transfer));
        starting.clear();
        for (uint64_t id : cancelled)
            Drop(id);
        cancelled.clear();

        int active = 0;
        curl_multi_perform(Multi(multi_), &active);
        int left = 0;
        bool finished = false;
        while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &transfer);
            // The result is passed by value because msg does not outlive the removal of its handle
            // in Drop.
            Finish(*transfer, msg->data.result);
            finished = true;
        }
        // A finished transfer frees a slot for a queued one: start it before waiting.
        if (!finished) curl_multi_poll(Multi(multi_), nullptr, 0, 1000, nullptr);
    }
    // Shutting down: abandon everything without callbacks.
    for (auto& [id, transfer] : running_)
        curl_multi_remove_handle(Multi(multi_), transfer->easy);
    running_.clear();
}

// A transfer that fails here has not entered running_, so Drop would not find it and the count is
// lowered here instead.
void CurlHttpBackend::Begin(std::unique_ptr<Transfer> transfer) {
    if (!transfer->Configure() ||
        curl_multi_add_handle(Multi(multi_), transfer->easy) != CURLM_OK) {
        HttpResponse failed;
        failed.error = "cannot start request to " + transfer->request.url;
        {
            std::lock_guard lock(mutex_);
            --requestCount_;
        }
        transfer->done(std::move(failed));
        return;
    }
    uint64_t id = transfer->id;
    running_[id] = std::move(transfer);
}

// Picks one error in order of precedence: the size limit, then a libcurl failure, then a status of
// 400 or more. A 404 gets the error "HTTP 404" and still keeps its body.
void CurlHttpBackend::Finish(Transfer& transfer, int result) {
    HttpResponse response;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.status);
    auto code = static_cast<CURLcode>(result);
    if (transfer.overLimit || code == CURLE_FILESIZE_EXCEEDED) {
        response.error = TooLarge(transfer.request.maxBodyBytes);
    } else if (code != CURLE_OK) {
        response.error = transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(code);
    } else {
        response.body = std::move(transfer.body);
        if (response.status >= 400) response.error = "HTTP " + std::to_string(response.status);
    }
    // Drop destroys the transfer, so the completion is moved out first; by the time it runs, the
    // request no longer counts against maxRequests_.
    Completion done = std::move(transfer.done);
    Drop(transfer.id);
    done(std::move(response));
}

void CurlHttpBackend::Drop(uint64_t id) {
    auto it = running_.find(id);
    if (it == running_.end()) return;
    // The handle must leave the multi handle before the erase cleans it up.
    curl_multi_remove_handle(Multi(multi_), it->second->easy);
    running_.erase(it);
    std::lock_guard lock(mutex_);
    --requestCount_;
}

}  // namespace engine
