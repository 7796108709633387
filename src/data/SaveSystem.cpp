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
    const std::vector<std::uint8_t> bytes = SaveFileFormat::Encode(userData);
    platform::IoStatus status = _files.CreateDirectories(_directory);
    if (!status.Ok()) {
        return status;
    }
    const std::string temporary = _dataPath + kTemporarySuffix;
    std::unique_ptr<platform::WritableFile> file = _files.OpenForWrite(temporary, status);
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
        (void)_files.Remove(temporary);
        return status;
    }
    if (_keepAsidePending) {
        KeepAside();
    }
    status = _files.Rename(temporary, _dataPath);
    if (!status.Ok()) {
        (void)_files.Remove(temporary);
        return status;
    }
    (void)_files.SyncDirectory(_directory);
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
