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
    return _files.ReplaceFile(_dataPath, SaveFileFormat::Encode(userData), [this] {
        if (_keepAsidePending) {
            KeepAside();
        }
    });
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
