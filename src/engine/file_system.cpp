#include "engine/file_system.h"

#include "engine/posix_file_system.h"

namespace engine {

FileSystem& FileSystem::Default() {
    static PosixFileSystem fs;
    return fs;
}

}  // namespace engine
