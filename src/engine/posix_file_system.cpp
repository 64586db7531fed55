/*
 * Carries out file operations with POSIX calls and turns each failure into a FileResult whose text
 * names the action, the path and the system's reason. Reads and writes loop until all bytes are
 * through, and descriptors sit in an Fd that closes them on early returns. A synced write covers
 * the file's data; flushing the folder that holds its entry is a separate call.
 */
#include "engine/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

// Takes the error number by value, so building the text cannot change it, and callers build the
// result before their Fd closes.
FileResult Errno(std::string_view what, const std::filesystem::path& path, int err) {
    return FileResult::Failure(std::string(what) + " " + path.string() + ": " + std::strerror(err));
}

// Closes on every path out; a failed close after a write means the data may not be there.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    // Clears fd_ even when close fails, so the destructor does not close the same number twice.
    int Close() {
        int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

  private:
    int fd_;
};

}  // namespace

FileResult PosixFileSystem::ReadFile(const std::filesystem::path& file, std::string& contents) {
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return Errno("Cannot open", file, errno);
    contents.clear();
    struct stat st {};
    // The size is only a hint for the reservation; the loop below reads until end of file, so a
    // wrong or zero size does no harm.
    if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) {
        contents.reserve(static_cast<size_t>(st.st_size));
    }
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the call before any data came; the read is simply repeated.
            if (errno == EINTR) continue;
            return Errno("Cannot read", file, errno);
        }
        contents.append(buffer, static_cast<size_t>(n));
    }
    return FileResult::Success();
}

FileResult PosixFileSystem::WriteFileSynced(const std::filesystem::path& file,
                                            std::string_view data) {
    Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) return Errno("Cannot create", file, errno);
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Errno("Cannot write", file, errno);
        }
        // One write may take fewer bytes than asked: of 100 bytes, if 60 go through, the next call
        // starts at offset 60 with 40 left.
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd.get()) != 0) return Errno("Cannot flush", file, errno);
    if (fd.Close() != 0) return Errno("Cannot close", file, errno);
    return FileResult::Success();
}

FileResult PosixFileSystem::Rename(const std::filesystem::path& from,
                                   const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return FileResult::Failure("Cannot rename " + from.string() + " to " + to.string() + ": " +
                                   std::strerror(errno));
    }
    return FileResult::Success();
}

FileResult PosixFileSystem::Remove(const std::filesystem::path& file) {
    // A file that is already gone counts as removed.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) return Errno("Cannot remove", file, errno);
    return FileResult::Success();
}

FileResult PosixFileSystem::SyncDirectory(const std::filesystem::path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return Errno("Cannot open folder", folder, errno);
    // Some file systems cannot flush a folder; there is nothing more to be done on them.
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP) {
        return Errno("Cannot flush folder", folder, errno);
    }
    return FileResult::Success();
}

bool PosixFileSystem::Exists(const std::filesystem::path& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link with a missing target still exists here.
    return ::lstat(path.c_str(), &st) == 0;
}

FileResult PosixFileSystem::CreateDirectories(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return FileResult::Failure("Cannot create folder " + folder.string() + ": " + ec.message());
    return FileResult::Success();
}

}  // namespace engine
