/*
 * Builds two safe-write helpers from the interface's virtual operations: one replaces a file
 * through a temporary copy, the other renames a file to a free name.
 */
#include "platform/FileSystem.h"

namespace platform {

IoStatus FileSystem::ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                 const std::function<void()>& beforeRename) {
    const std::size_t slash = path.rfind('/');
    // "save.dat" gives "."; "/save.dat" gives an empty string, meaning the root, which needs no
    // creating.
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
    IoStatus status = directory.empty() ? IoStatus::Success() : CreateDirectories(directory);
    if (!status.Ok()) {
        return status;
    }
    const std::string temporary = path + ".tmp";
    std::unique_ptr<WritableFile> file = OpenForWrite(temporary, status);
    if (!file) {
        return status.Ok() ? IoStatus::Failure("cannot create " + temporary) : status;
    }
    status = file->Write(bytes);
    if (status.Ok()) {
        status = file->Flush();
    }
    // Close runs even after a failed write, and the earliest error is the one reported.
    const IoStatus closed = file->Close();
    if (status.Ok()) {
        status = closed;
    }
    if (!status.Ok()) {
        (void)Remove(temporary);
        return status;
    }
    if (beforeRename) {
        beforeRename();
    }
    // Renaming only after the flush matters: otherwise a crash could leave path naming incomplete
    // data.
    status = Rename(temporary, path);
    if (!status.Ok()) {
        (void)Remove(temporary);
        return status;
    }
    (void)SyncDirectory(directory.empty() ? "/" : directory);
    return IoStatus::Success();
}

IoStatus FileSystem::KeepAside(const std::string& path, const std::string& suffix, int maxKept,
                               std::string& keptAs) {
    const std::string base = path + suffix;
    std::string target = base;
    // With maxKept 3 the names tried are base, base.2 and base.3; if all exist, the file stays put
    // and keptAs is untouched.
    for (int n = 2; Exists(target); ++n) {
        if (n > maxKept) {
            return IoStatus::Failure("too many kept copies next to " + base);
        }
        target = base + "." + std::to_string(n);
    }
    IoStatus status = Rename(path, target);
    if (status.Ok()) {
        keptAs = target;
    }
    return status;
}

}  // namespace platform
