#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Outcome of one file operation: empty message on success.
struct IoStatus {
    std::string error;

    [[nodiscard]] bool Ok() const { return error.empty(); }
    [[nodiscard]] static IoStatus Success() { return {}; }
    [[nodiscard]] static IoStatus Failure(std::string message) { return {std::move(message)}; }
};

// A file open for writing. Flush puts its bytes on the disk (fsync), not just in the OS cache.
class WritableFile {
public:
    virtual ~WritableFile() = default;
    [[nodiscard]] virtual IoStatus Write(std::span<const std::uint8_t> bytes) = 0;
    [[nodiscard]] virtual IoStatus Flush() = 0;
    [[nodiscard]] virtual IoStatus Close() = 0;
};

// The few file operations the game needs, behind an interface so that tests can make any step
// fail. Paths are plain UTF-8 strings with '/' separators.
class FileSystem {
public:
    enum class ReadOutcome { Ok, NotFound, Failed };

    virtual ~FileSystem() = default;
    // A file larger than maxBytes is not read (Failed).
    [[nodiscard]] virtual ReadOutcome ReadAll(const std::string& path, std::size_t maxBytes,
                                              std::vector<std::uint8_t>& bytes,
                                              std::string& error) = 0;
    // Anything at path: a file, a folder or a link.
    [[nodiscard]] virtual bool Exists(const std::string& path) = 0;
    [[nodiscard]] virtual IoStatus CreateDirectories(const std::string& path) = 0;
    // Creates or truncates the file.
    [[nodiscard]] virtual std::unique_ptr<WritableFile> OpenForWrite(const std::string& path,
                                                                     IoStatus& status) = 0;
    // Replaces `to` atomically when both are in one folder.
    [[nodiscard]] virtual IoStatus Rename(const std::string& from, const std::string& to) = 0;
    [[nodiscard]] virtual IoStatus Remove(const std::string& path) = 0;
    // Makes a rename inside the folder durable; best effort.
    [[nodiscard]] virtual IoStatus SyncDirectory(const std::string& path) = 0;

    // Writes path + ".tmp", flushes it to disk and renames it over path, creating the folder if
    // needed: a crash or a failure at any step leaves the old file at path whole.
    // beforeRename runs once the new bytes are safely on disk.
    [[nodiscard]] IoStatus ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                       const std::function<void()>& beforeRename = {});

    // Moves a damaged file out of the way to path + suffix, or path + suffix + ".2", ".3", ...
    // when copies kept earlier are there (they may hold older progress), at most maxKept of
    // them. On success `keptAs` is where the file went.
    [[nodiscard]] IoStatus KeepAside(const std::string& path, const std::string& suffix,
                                     int maxKept, std::string& keptAs);
};

}  // namespace platform
