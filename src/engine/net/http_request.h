#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// One HTTP exchange as the game asks for it. The defaults suit a small document or a banner
// image; a caller that expects more raises the limits explicitly.
struct HttpRequest {
    enum class Method { Get, Post };

    std::string url;  // http:// or https:// only
    Method method = Method::Get;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // sent with Post

    double connectTimeoutSeconds = 10.0;
    double totalTimeoutSeconds = 30.0;
    // A transfer slower than this many bytes per second for lowSpeedSeconds is abandoned, so a
    // stalled connection does not hold a slot until the total timeout.
    long lowSpeedBytesPerSecond = 16;
    double lowSpeedSeconds = 10.0;
    // Counted as the body arrives (after any content decoding); the transfer stops past it.
    size_t maxBodyBytes = 4u << 20;
};

}  // namespace engine
