#pragma once

#include <functional>
#include <string>

namespace app {

// The data folder of the browser build: a folder of the page's memory file system mounted on the
// browser's IndexedDB. Mount loads what an earlier visit stored before the game opens; after
// that every change the game writes (the stored settings' temp + rename, the analytics file) is
// copied back as soon as it is seen, and at once by Flush when the page hides or goes away.
class WebDataFolder {
  public:
    // Mounts `path` and calls `ready` once its stored files are in (or after a warning line,
    // with an empty folder, when IndexedDB refuses).
    static void Mount(const std::string& path, std::function<void()> ready);

    // Takes the folder as it is now (as loaded) for the unchanged state.
    explicit WebDataFolder(std::string path);

    // Once per frame with the page's clock: copies back when the folder changed since the last
    // copy (looking at it every tenth of a second).
    void Watch(double pageSeconds);
    // Copies back now when anything changed.
    void Flush();
    // Whether a file or folder was added, removed or rewritten since the last call (or since
    // construction), to the millisecond that the page's file system and IndexedDB's copy keep.
    bool Changed();

  private:
    std::string path_;
    std::string listing_;   // every entry's path, size and change time at the last look
    double lookedAt_ = -1;  // page time of the last look, -1 before the first
};

}  // namespace app
