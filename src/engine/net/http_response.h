#pragma once

#include <string>

namespace engine {

// What came back. `error` is empty only for a complete answer with a status below 400.
struct HttpResponse {
    long status = 0;    // the HTTP status, 0 when no answer arrived
    std::string body;   // raw bytes; kept for HTTP error statuses, empty after a transport error
    std::string error;  // why the request failed, for the log

    bool ok() const { return error.empty(); }
};

}  // namespace engine
