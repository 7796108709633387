/*
 * Implements the file operations directly on POSIX descriptors and turns each failed call into a
 * status or message with the errno text. OpenForWrite hands out a PosixWritableFile that owns its
 * descriptor until Close or destruction; the other operations keep nothing open after they return.
 * Writing, Flush, Close, Rename and then SyncDirectory is the order in which a caller can replace
 * a file durably.
 */
#include "platform/PosixFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Reads errno when called, so it has to run before any other call that may change it, such as
// close.
IoStatus Errno(const char* what, const std::string& path) {
    return IoStatus::Failure(std::string(what) + " " + path + ": " + std::strerror(errno));
}

class PosixWritableFile final : public WritableFile {
public:
    PosixWritableFile(int fd, std::string path) : _fd(fd), _path(std::move(path)) {}
    // Closes a file that was dropped without Close; an error here goes unreported, so callers who
    // care must call Close themselves.
    ~PosixWritableFile() override {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }

    IoStatus Write(std::span<const std::uint8_t> bytes) override {
        std::size_t done = 0;
        // write may accept fewer bytes than asked, so the loop goes on from done: 100 bytes of
        // which 60 were taken leave 40 for the next call. A signal before any byte was taken just
        // repeats the call.
        while (done < bytes.size()) {
            const ssize_t n = ::write(_fd, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return Errno("cannot write", _path);
            }
            done += static_cast<std::size_t>(n);
        }
        return IoStatus::Success();
    }

    IoStatus Flush() override {
        while (::fsync(_fd) != 0) {
            if (errno != EINTR) {
                return Errno("cannot flush", _path);
            }
        }
        return IoStatus::Success();
    }

    IoStatus Close() override {
        const int fd = _fd;
        // Cleared before closing, so the destructor does not close the same number again, which
        // could by then belong to another file. For the same reason a failed close is not retried.
        _fd = -1;
        if (::close(fd) != 0) {
            return Errno("cannot close", _path);
        }
        return IoStatus::Success();
    }

private:
    int _fd;
    std::string _path;
};

}  // namespace

FileSystem::ReadOutcome PosixFileSystem::ReadAll(const std::string& path, std::size_t maxBytes,
                                                 std::vector<std::uint8_t>& bytes,
                                                 std::string& error) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Saved first, because building the message may change errno.
        const bool missing = errno == ENOENT;
        error = Errno("cannot open", path).error;
        return missing ? ReadOutcome::NotFound : ReadOutcome::Failed;
    }
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = Errno("cannot read", path).error;
            ::close(fd);
            return ReadOutcome::Failed;
        }
        if (n == 0) {
            break;
        }
        // bytes never grows beyond maxBytes, so the subtraction cannot wrap. A file of exactly
        // maxBytes is accepted and one byte more fails; bytes then still holds the part read so
        // far.
        if (static_cast<std::size_t>(n) > maxBytes - bytes.size()) {
            error = "file too large: " + path;
            ::close(fd);
            return ReadOutcome::Failed;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return ReadOutcome::Ok;
}

bool PosixFileSystem::Exists(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

IoStatus PosixFileSystem::CreateDirectories(const std::string& path) {
    // Makes each parent in turn: "/a/b" tries "/a", then "/a/b". Starting at 1 skips the empty
    // prefix before a leading slash.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string prefix = path.substr(0, i);
            if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
                return Errno("cannot create folder", prefix);
            }
        }
    }
    // EEXIST is also what a plain file in the way gives, so the end result is checked; stat
    // follows links, so a link to a folder passes. An empty path fails here.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return IoStatus::Failure("not a folder: " + path);
    }
    return IoStatus::Success();
}

std::unique_ptr<WritableFile> PosixFileSystem::OpenForWrite(const std::string& path,
                                                            IoStatus& status) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        status = Errno("cannot create", path);
        return nullptr;
    }
    status = IoStatus::Success();
    return std::make_unique<PosixWritableFile>(fd, path);
}

IoStatus PosixFileSystem::Rename(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return Errno("cannot rename", from);
    }
    return IoStatus::Success();
}

IoStatus PosixFileSystem::Remove(const std::string& path) {
    // A file that is already gone counts as removed, so the call can be repeated.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return Errno("cannot remove", path);
    }
    return IoStatus::Success();
}

// A rename changes the folder, not the file, so it survives a power loss only once the folder
// itself is flushed.
IoStatus PosixFileSystem::SyncDirectory(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return Errno("cannot open folder", path);
    }
    IoStatus status;
    if (::fsync(fd) != 0) {
        status = Errno("cannot flush folder", path);
    }
    ::close(fd);
    return status;
}

}  // namespace platform
