/*
 * Carries out HTTP requests through emscripten_fetch, with a heap-allocated Transfer for each.
 * Start fills in the transfer, lists it in running_ and begins the fetch; Finished serves as both
 * success and error callback, builds the response and frees the transfer. Cancel and the
 * destructor only cut the link to the backend, so a late answer is discarded and its transfer
 * freed.
 */
#include "engine/net/fetch_http_backend.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <string>
#include <vector>

namespace engine {

// A request in flight. Closing a fetch before its answer calls the error callback inside the
// close, so a cancelled transfer is only marked (its owner gone) and closed when the answer
// comes; the transfer owns itself until then.
struct FetchHttpBackend::Transfer {
    uint64_t id = 0;
    FetchHttpBackend* owner = nullptr;  // null once cancelled or the backend went
    HttpRequest request;
    Completion done;
    std::vector<std::string> headerText;
    std::vector<const char*> headers;  // name, value, ..., null

    static void Finished(emscripten_fetch_t* fetch) {
        auto* t = static_cast<Transfer*>(fetch->userData);
        HttpResponse response;
        response.status = fetch->status;
        const bool answered = fetch->status != 0;
        if (answered && fetch->data && fetch->numBytes > 0) {
            if (static_cast<size_t>(fetch->numBytes) > t->request.maxBodyBytes) {
                response.error = "the answer is larger than " +
                                 std::to_string(t->request.maxBodyBytes) + " bytes";
            } else {
                response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
            }
        }
        // A size error takes precedence over the status: an oversized 404 reports the size, with
        // response.status still 404.
        if (!answered) {
            response.error = std::string("no answer from ") + t->request.url +
                             (fetch->statusText[0] ? std::string(" (") + fetch->statusText + ")"
                                                   : std::string());
        } else if (response.error.empty() && fetch->status >= 400) {
            response.error = "HTTP " + std::to_string(fetch->status);
        }
        // Closing frees the fetch and its data, so the response has to be complete by now.
        emscripten_fetch_close(fetch);
        if (t->owner) {
            // The completion runs last, when the transfer is unlisted and gone, so it may start or
            // cancel requests or even destroy the backend.
            t->owner->running_.erase(t->id);
            Completion done = std::move(t->done);
            delete t;
            done(std::move(response));
        } else {
            delete t;
        }
    }
};

FetchHttpBackend::~FetchHttpBackend() {
    for (auto& [id, transfer] : running_)
        transfer->owner = nullptr;
}

void FetchHttpBackend::Start(uint64_t id, HttpRequest request, Completion done) {
    auto* t = new Transfer;
    t->id = id;
    t->owner = this;
    t->request = std::move(request);
    t->done = std::move(done);
    for (const auto& [name, value] : t->request.headers) {
        t->headerText.push_back(name);
        t->headerText.push_back(value);
    }
    // Pointers are taken only once headerText is full, since its growth moves the strings. Two
    // headers give four strings and five pointers, counting the closing null.
    for (const std::string& s : t->headerText)
        t->headers.push_back(s.c_str());
    t->headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod,
                t->request.method == HttpRequest::Method::Post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.requestHeaders = t->headers.data();
    if (t->request.method == HttpRequest::Method::Post) {
        // The body is passed by pointer and stays in the transfer, which lives until Finished.
        attr.requestData = t->request.body.data();
        attr.requestDataSize = t->request.body.size();
    }
    attr.timeoutMSecs = static_cast<unsigned long>(t->request.totalTimeoutSeconds * 1000.0);
    attr.userData = t;
    attr.onsuccess = &Transfer::Finished;
    attr.onerror = &Transfer::Finished;
    // Listed before the fetch starts, so that Finished has an entry to erase.
    running_[id] = t;
    emscripten_fetch(&attr, t->request.url.c_str());
}

void FetchHttpBackend::Cancel(uint64_t id) {
    auto it = running_.find(id);
    if (it == running_.end()) return;
    it->second->owner = nullptr;
    running_.erase(it);
}

}  // namespace engine
