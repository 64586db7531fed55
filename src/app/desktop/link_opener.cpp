#include "app/desktop/link_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/log.h"

extern char** environ;

namespace app {

bool LinkOpener::IsWebLink(std::string_view url) {
    const bool web = url.starts_with("https://") || url.starts_with("http://");
    if (!web || url.size() > 2048) return false;
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return false;  // no spaces or control characters
    }
    return true;
}

bool LinkOpener::Open(const std::string& url) {
    // Reap the browsers started earlier that have finished, so none lingers as a zombie (and
    // only those: other children belong to whoever started them).
    static std::vector<pid_t> started;
    std::erase_if(started, [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; });
    if (!IsWebLink(url)) {
        engine::Log::Warning("Not opened on the desktop (not a web link): " + url);
        return false;
    }
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int failed = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (failed) {
        engine::Log::Warning(std::string("Cannot start the browser: ") + std::strerror(failed));
        return false;
    }
    started.push_back(pid);
    return true;
}

}  // namespace app
