#include "app/web/web_data_folder.h"

#include <emscripten.h>

#include <algorithm>
#include <utility>

namespace app {
namespace {

// Page seconds between two looks at the folder. The stored settings write their temp file and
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

// Every entry under `where` with its size and change time. The C library's stat gives whole
// seconds, so two saves of one size within a second would look alike; the file system's own
// record keeps milliseconds, which is also what IndexedDB's copy goes by. Written to `buffer`
// when it fits; returns the size it needs.
// clang-format off
EM_JS(int, curbside_data_listing, (const char* where, char* buffer, int capacity), {
    let out = '';
    const walk = (dir) => {
        for (const name of FS.readdir(dir)) {
            if (name === '.' || name === '..') continue;
            const path = dir + '/' + name;
            const st = FS.stat(path);
            out += path + '\t' + st.size + '\t' + st.mtime.getTime() + '\n';
            if (FS.isDir(st.mode)) walk(path);
        }
    };
    try {
        walk(UTF8ToString(where));
    } catch (e) {
        out += '?';  // a folder that cannot be read yet
    }
    const size = lengthBytesUTF8(out) + 1;
    if (size <= capacity) stringToUTF8(out, buffer, capacity);
    return size;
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

WebDataFolder::WebDataFolder(std::string path) : path_(std::move(path)) {
    Changed();
}

bool WebDataFolder::Changed() {
    std::string listing(std::max<size_t>(listing_.size() + 1, 256), '\0');
    for (;;) {
        const int size =
            curbside_data_listing(path_.c_str(), listing.data(), static_cast<int>(listing.size()));
        const bool fits = static_cast<size_t>(size) <= listing.size();
        listing.resize(static_cast<size_t>(size));
        if (fits) break;
    }
    listing.pop_back();  // the terminating zero
    const bool changed = listing != listing_;
    listing_ = std::move(listing);
    return changed;
}

void WebDataFolder::Watch(double pageSeconds) {
    if (lookedAt_ >= 0 && pageSeconds - lookedAt_ < kLookEvery) return;
    lookedAt_ = pageSeconds;
    Flush();
}

void WebDataFolder::Flush() {
    if (Changed()) curbside_data_store();
}

}  // namespace app

extern "C" EMSCRIPTEN_KEEPALIVE void curbside_data_ready() {
    if (auto ready = std::exchange(app::ReadyCallback(), nullptr)) ready();
}

extern "C" EMSCRIPTEN_KEEPALIVE void curbside_data_store_again() {
    app::curbside_data_store();
}
