#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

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

    explicit WebDataFolder(std::string path) : path_(std::move(path)) {}

    // Once per frame: copies back when the folder changed since the last copy (looking at it
    // every tenth of a second of real time).
    void Watch(double realTime);
    // Copies back now when anything changed.
    void Flush();

  private:
    uint64_t Signature() const;

    std::string path_;
    uint64_t stored_ = 0;   // the folder as last copied back (or loaded)
    double lookedAt_ = -1;  // real time of the last look, -1 before the first
};

}  // namespace app
