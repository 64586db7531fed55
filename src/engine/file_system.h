#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Outcome of a file operation; `error` says what failed and why, for the log.
struct FileResult {
    bool ok = true;
    std::string error;

    explicit operator bool() const { return ok; }
    static FileResult Success() { return {}; }
    static FileResult Failure(std::string error) { return {false, std::move(error)}; }
};

// The few file operations that persistence needs, behind an interface so that tests can put a
// misbehaving layer (failed, torn or interrupted writes) under the code that saves.
class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // The real file layer, as the current runtime holds it.
    static FileSystem& Default();

    // Reads the whole file into `contents`.
    virtual FileResult ReadFile(const std::filesystem::path& file, std::string& contents) = 0;
    // Creates or replaces `file` with `data` and flushes it to the device before returning.
    virtual FileResult WriteFileSynced(const std::filesystem::path& file,
                                       std::string_view data) = 0;
    // Atomically replaces `to` (if any) with `from`; both in the same folder.
    virtual FileResult Rename(const std::filesystem::path& from,
                              const std::filesystem::path& to) = 0;
    // Removes a file; one that is already absent is not an error.
    virtual FileResult Remove(const std::filesystem::path& file) = 0;
    // Makes the renames and creations already done in `folder` durable.
    virtual FileResult SyncDirectory(const std::filesystem::path& folder) = 0;
    // Whether an entry of that name exists (file, folder or link).
    virtual bool Exists(const std::filesystem::path& path) = 0;
    // Creates `folder` and its missing parents.
    virtual FileResult CreateDirectories(const std::filesystem::path& folder) = 0;
};

// Replaces `file` with `data` through `fs` so that a reader, or the next run after a crash at any
// step, finds the old content or the new one, never a part: "<file>.tmp" is written and flushed,
// renamed over `file`, and the folder flushed. With `previousAs`, an existing `file` is renamed to
// that name first (the copy to fall back to while no main file exists). On failure the temporary
// file is removed and `file` keeps its old content. A folder that cannot be flushed after the
// rename is no failure (the new content is in place); it is logged as a warning.
FileResult ReplaceFileAtomically(FileSystem& fs, const std::filesystem::path& file,
                                 std::string_view data,
                                 const std::filesystem::path* previousAs = nullptr);

}  // namespace engine
