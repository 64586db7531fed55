/*
 * Saves a file by writing a temporary one beside it and renaming it into place, with each disk
 * step made through the FileSystem passed in.
 */
#include "engine/file_system.h"

#include "engine/log.h"
#include "engine/runtime.h"

namespace engine {

FileSystem& FileSystem::Default() {
    return Runtime::Current().fileSystem();
}

FileResult ReplaceFileAtomically(FileSystem& fs, const std::filesystem::path& file,
                                 std::string_view data, const std::filesystem::path* previousAs) {
    std::filesystem::path temp = file;
    // Appended to the whole name, so the temporary file stays in the same folder, as Rename
    // requires.
    temp += ".tmp";
    // A temporary file left by a failed step would only fill the disk further.
    auto fail = [&fs, &temp](FileResult r) {
        fs.Remove(temp);
        return r;
    };
    if (FileResult r = fs.WriteFileSynced(temp, data); !r) return fail(std::move(r));
    if (previousAs && fs.Exists(file)) {
        if (FileResult r = fs.Rename(file, *previousAs); !r) return fail(std::move(r));
    }
    if (FileResult r = fs.Rename(temp, file); !r) return fail(std::move(r));
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    // The temporary file has been renamed by now, so this failure does not go through fail.
    if (FileResult r = fs.SyncDirectory(folder); !r)
        Log::Warning("Saved " + file.string() + " without flushing its folder: " + r.error);
    return FileResult::Success();
}

}  // namespace engine
