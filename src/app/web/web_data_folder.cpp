#include "app/web/web_data_folder.h"

#include <emscripten.h>

#include <filesystem>
#include <system_error>

#include "engine/log.h"

namespace app {
namespace {

// Real seconds between two looks at the folder. The stored settings write their temp file and
// rename it within one frame, so a change seen is copied back at once; copies that overlap are
// merged into one more.
constexpr double kLookEvery = 0.1;

std::function<void()>& ReadyCallback() {
    static std::function<void()> ready;
    return ready;
}

// clang-format off
EM_JS(void, curbside_data_mount, (const char* where), {
    const path = UTF8ToString(where);
    try {
        FS.mkdir(path);
    } catch (e) {
        // already there
    }
    FS.mount(IDBFS, {}, path);
    FS.syncfs(
        true, (err) => {
            if (err) console.warn('[warning] The saved data cannot be read from IndexedDB: ' + err);
            _curbside_data_ready();
        });
});
// clang-format on

// One copy at a time; a request during a copy runs once that one ends.
// clang-format off
EM_JS(void, curbside_data_store, (), {
    const state = Module.curbsideStore || (Module.curbsideStore = {busy: false, again: false});
    if (state.busy) {
        state.again = true;
        return;
    }
    state.busy = true;
    FS.syncfs(
        false, (err) => {
            state.busy = false;
            if (err)
                console.warn('[warning] The saved data cannot be written to IndexedDB: ' + err);
            if (state.again) {
                state.again = false;
                _curbside_data_store_again();
            }
        });
});
// clang-format on

}  // namespace

void WebDataFolder::Mount(const std::string& path, std::function<void()> ready) {
    ReadyCallback() = std::move(ready);
    curbside_data_mount(path.c_str());
}

uint64_t WebDataFolder::Signature() const {
    // FNV-1a over every file's path, size and change time.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    };
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().string();
        mix(name.data(), name.size());
        std::error_code e;
        const uintmax_t size = it->is_regular_file(e) ? it->file_size(e) : 0;
        const auto time =
            std::filesystem::last_write_time(it->path(), e).time_since_epoch().count();
        mix(&size, sizeof size);
        mix(&time, sizeof time);
    }
    return h;
}

void WebDataFolder::Watch(double realTime) {
    if (lookedAt_ >= 0 && realTime - lookedAt_ < kLookEvery) return;
    if (lookedAt_ < 0) stored_ = Signature();  // the folder as loaded
    lookedAt_ = realTime;
    Flush();
}

void WebDataFolder::Flush() {
    const uint64_t now = Signature();
    if (now == stored_) return;
    stored_ = now;
    curbside_data_store();
}

}  // namespace app

extern "C" EMSCRIPTEN_KEEPALIVE void curbside_data_ready() {
    if (auto ready = std::exchange(app::ReadyCallback(), nullptr)) ready();
}

extern "C" EMSCRIPTEN_KEEPALIVE void curbside_data_store_again() {
    app::curbside_data_store();
}
