/*
 * Declares a stateless implementation of the FileSystem interface, in which failures come back as
 * statuses, outcomes or messages.
 */
#pragma once

#include "platform/FileSystem.h"

namespace platform {

// The real disk, through POSIX calls (open, write, fsync, rename).
class PosixFileSystem final : public FileSystem {
public:
    // Clears bytes first; error is written only when the outcome is not Ok.
    [[nodiscard]] ReadOutcome ReadAll(const std::string& path, std::size_t maxBytes,
                                      std::vector<std::uint8_t>& bytes,
                                      std::string& error) override;
    [[nodiscard]] bool Exists(const std::string& path) override;
    [[nodiscard]] IoStatus CreateDirectories(const std::string& path) override;
    // Truncates an existing file at once. Returns null on failure, with the reason in status.
    [[nodiscard]] std::unique_ptr<WritableFile> OpenForWrite(const std::string& path,
                                                             IoStatus& status) override;
    [[nodiscard]] IoStatus Rename(const std::string& from, const std::string& to) override;
    [[nodiscard]] IoStatus Remove(const std::string& path) override;
    [[nodiscard]] IoStatus SyncDirectory(const std::string& path) override;
};

}  // namespace platform
