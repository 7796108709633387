#include "data/SaveSystem.h"

#include <utility>
#include <vector>

#include "data/SaveFileFormat.h"
#include "engine/core/Log.h"

namespace data {

SaveSystem::SaveSystem(std::string persistentDataDirectory, platform::FileSystem& files)
    : _directory(std::move(persistentDataDirectory)),
      _dataPath(_directory + "/" + kFileName),
      _files(files) {}

platform::IoStatus SaveSystem::SaveData(const UserData& userData) {
    return ReplaceFile(_files, _dataPath, SaveFileFormat::Encode(userData), [this] {
        if (_keepAsidePending) {
            KeepAside();
        }
    });
}

platform::IoStatus SaveSystem::ReplaceFile(platform::FileSystem& files, const std::string& path,
                                           std::span<const std::uint8_t> bytes,
                                           const std::function<void()>& beforeRename) {
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
    platform::IoStatus status =
        directory.empty() ? platform::IoStatus::Success() : files.CreateDirectories(directory);
    if (!status.Ok()) {
        return status;
    }
    const std::string temporary = path + kTemporarySuffix;
    std::unique_ptr<platform::WritableFile> file = files.OpenForWrite(temporary, status);
    if (!file) {
        return status.Ok() ? platform::IoStatus::Failure("cannot create " + temporary) : status;
    }
    status = file->Write(bytes);
    if (status.Ok()) {
        status = file->Flush();
    }
    const platform::IoStatus closed = file->Close();
    if (status.Ok()) {
        status = closed;
    }
    if (!status.Ok()) {
        (void)files.Remove(temporary);
        return status;
    }
    if (beforeRename) {
        beforeRename();
    }
    status = files.Rename(temporary, path);
    if (!status.Ok()) {
        (void)files.Remove(temporary);
        return status;
    }
    (void)files.SyncDirectory(directory.empty() ? "/" : directory);
    return platform::IoStatus::Success();
}

std::shared_ptr<UserData> SaveSystem::LoadData(std::shared_ptr<UserData> defaultData) {
    engine::Log::Info(_directory);
    std::vector<std::uint8_t> bytes;
    std::string error;
    const auto outcome = _files.ReadAll(_dataPath, kMaxFileBytes, bytes, error);
    if (outcome == platform::FileSystem::ReadOutcome::Ok) {
        SaveFileFormat::Decoded decoded = SaveFileFormat::Decode(bytes);
        if (decoded.userData) {
            return decoded.userData;
        }
    }
    if (outcome != platform::FileSystem::ReadOutcome::NotFound) {
        KeepAside();
    }
    engine::Log::Warning("No data exists, using default parameters in project");
    return defaultData;
}

// The damaged file may still hold the player's progress: keep it for a repair.
void SaveSystem::KeepAside() {
    _keepAsidePending = !_files.Rename(_dataPath, _dataPath + kCorruptSuffix).Ok();
}

}  // namespace data
