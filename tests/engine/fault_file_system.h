#pragma once

#include <algorithm>
#include <string>

#include "engine/file_system.h"

namespace test {

// The real file layer, made to misbehave on request so that saving can be tested against a full
// disk, a torn write, a failed rename and a process that dies part-way. Counts are 1-based and
// start at construction; 0 means never.
class FaultFileSystem : public engine::FileSystem {
  public:
    explicit FaultFileSystem(engine::FileSystem& inner = engine::FileSystem::Default())
        : inner_(inner) {}

    int failWrite = 0;  // writes half of the data, then reports a failure
    int tornWrite = 0;  // keeps only `tornWriteKeeps` bytes, yet reports success
    size_t tornWriteKeeps = 0;
    int failRename = 0;         // reports a failure, nothing moves
    int failSync = 0;           // the folder flush reports a failure
    int crashBeforeRename = 0;  // the process dies just before the Nth rename
    int crashAtChange = 0;      // the process dies at its Nth change to the disk (any kind)

    // What was asked of the layer so far, whether or not it was carried out.
    int writes = 0;
    int renames = 0;
    int syncs = 0;
    int changes = 0;
    bool crashed = false;

    engine::FileResult ReadFile(const std::filesystem::path& file, std::string& contents) override {
        return inner_.ReadFile(file, contents);
    }

    engine::FileResult WriteFileSynced(const std::filesystem::path& file,
                                       std::string_view data) override {
        ++writes;
        if (!Change()) return Dead();
        if (writes == failWrite) {
            inner_.WriteFileSynced(file, data.substr(0, data.size() / 2));
            return engine::FileResult::Failure("Cannot write " + file.string() +
                                               ": No space left on device");
        }
        if (writes == tornWrite) {
            return inner_.WriteFileSynced(file,
                                          data.substr(0, std::min(tornWriteKeeps, data.size())));
        }
        return inner_.WriteFileSynced(file, data);
    }

    engine::FileResult Rename(const std::filesystem::path& from,
                              const std::filesystem::path& to) override {
        ++renames;
        if (renames == crashBeforeRename) crashed = true;
        if (!Change()) return Dead();
        if (renames == failRename) {
            return engine::FileResult::Failure("Cannot rename " + from.string() +
                                               ": Input/output error");
        }
        return inner_.Rename(from, to);
    }

    engine::FileResult Remove(const std::filesystem::path& file) override {
        if (!Change()) return Dead();
        return inner_.Remove(file);
    }

    engine::FileResult SyncDirectory(const std::filesystem::path& folder) override {
        ++syncs;
        if (!Change()) return Dead();
        if (syncs == failSync) {
            return engine::FileResult::Failure("Cannot flush folder " + folder.string() +
                                               ": Input/output error");
        }
        return inner_.SyncDirectory(folder);
    }

    bool Exists(const std::filesystem::path& path) override { return inner_.Exists(path); }

    engine::FileResult CreateDirectories(const std::filesystem::path& folder) override {
        if (!Change()) return Dead();
        return inner_.CreateDirectories(folder);
    }

  private:
    // Whether the process is still alive to carry out this change.
    bool Change() {
        if (++changes == crashAtChange) crashed = true;
        return !crashed;
    }
    static engine::FileResult Dead() { return engine::FileResult::Failure("simulated crash"); }

    engine::FileSystem& inner_;
};

}  // namespace test
