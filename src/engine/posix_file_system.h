#pragma once

#include "engine/file_system.h"

namespace engine {

// The file layer on POSIX calls (also what the web build's virtual file system offers).
class PosixFileSystem : public FileSystem {
  public:
    FileResult ReadFile(const std::filesystem::path& file, std::string& contents) override;
    FileResult WriteFileSynced(const std::filesystem::path& file, std::string_view data) override;
    FileResult Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    FileResult Remove(const std::filesystem::path& file) override;
    FileResult SyncDirectory(const std::filesystem::path& folder) override;
    bool Exists(const std::filesystem::path& path) override;
    FileResult CreateDirectories(const std::filesystem::path& folder) override;
};

}  // namespace engine
