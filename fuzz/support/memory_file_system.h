/*
 * Keeps a disk as two containers, a map from file path to contents and a set of the folders that
 * exist. Reads look only at the map, while a synced write first asks the set for the parent
 * folder. Paths are compared as given, with no current folder or links to resolve.
 */
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/file_system.h"

namespace fuzz {

// Files in memory: each input starts on an empty disk and nothing reaches the real one.
class MemoryFileSystem : public engine::FileSystem {
  public:
    using Path = std::filesystem::path;

    // Makes the parent folders itself, so an input can place a file on an empty disk, where
    // WriteFileSynced would fail.
    void Put(const Path& file, std::string_view data) {
        CreateDirectories(file.parent_path());
        files_[file] = std::string(data);
    }
    // The pointer leads into the map: it holds until that file is removed or renamed, and a later
    // write to the file changes the text it shows.
    const std::string* Find(const Path& file) const {
        const auto it = files_.find(file);
        return it == files_.end() ? nullptr : &it->second;
    }

    engine::FileResult ReadFile(const Path& file, std::string& contents) override {
        const std::string* data = Find(file);
        if (!data) return engine::FileResult::Failure("Cannot open " + file.string());
        contents = *data;
        return engine::FileResult::Success();
    }
    engine::FileResult WriteFileSynced(const Path& file, std::string_view data) override {
        if (!folders_.contains(file.parent_path()))
            return engine::FileResult::Failure("No folder for " + file.string());
        files_[file] = std::string(data);
        return engine::FileResult::Success();
    }
    engine::FileResult Rename(const Path& from, const Path& to) override {
        const auto it = files_.find(from);
        if (it == files_.end())
            return engine::FileResult::Failure("Cannot rename " + from.string());
        // The contents are taken out and the old entry erased before the new one is set, so
        // renaming a file to its own path keeps it. A file already at `to` is replaced.
        std::string data = std::move(it->second);
        files_.erase(it);
        files_[to] = std::move(data);
        return engine::FileResult::Success();
    }
    // Removing a file that does not exist also succeeds.
    engine::FileResult Remove(const Path& file) override {
        files_.erase(file);
        return engine::FileResult::Success();
    }
    engine::FileResult SyncDirectory(const Path&) override { return engine::FileResult::Success(); }
    bool Exists(const Path& path) override {
        return files_.contains(path) || folders_.contains(path);
    }
    engine::FileResult CreateDirectories(const Path& folder) override {
        // Walks from the folder up and stops at the first one already known, since its parents
        // were added with it. On an empty disk /a/b adds /a/b, /a and /, which is its own parent.
        for (Path p = folder; !p.empty() && folders_.insert(p).second; p = p.parent_path()) {
            if (p == p.parent_path()) break;
        }
        return engine::FileResult::Success();
    }

  private:
    std::map<Path, std::string> files_;
    std::set<Path> folders_;
};

}  // namespace fuzz
