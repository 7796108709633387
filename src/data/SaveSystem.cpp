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
    platform::IoStatus status =
        _files.ReplaceFile(_dataPath, SaveFileFormat::Encode(userData), [this] {
            if (_keepAsidePending) {
                (void)KeepAside();
            }
        });
    if (status.Ok()) {
        // save.dat is ours now: moving it aside later would only pile up good saves.
        _keepAsidePending = false;
    }
    return status;
}

std::shared_ptr<UserData> SaveSystem::LoadData(std::shared_ptr<UserData> defaultData) {
    engine::Log::Info(_directory);
    std::vector<std::uint8_t> bytes;
    std::string problem;
    const auto outcome = _files.ReadAll(_dataPath, kMaxFileBytes, bytes, problem);
    if (outcome == platform::FileSystem::ReadOutcome::Ok) {
        SaveFileFormat::Decoded decoded = SaveFileFormat::Decode(bytes);
        if (decoded.userData) {
            return decoded.userData;
        }
        problem = std::move(decoded.error);
    }
    if (outcome != platform::FileSystem::ReadOutcome::NotFound) {
        const platform::IoStatus kept = KeepAside();
        engine::Log::Info(
            std::string(kFileName) + " cannot be used: " + problem + "; " +
            (kept.Ok() ? "kept as " + _keptAs
                       : "not yet kept aside (" + kept.error + "), the next save tries again"));
    }
    engine::Log::Warning("No data exists, using default parameters in project");
    return defaultData;
}

// The damaged file may still hold the player's progress: keep it for a repair, next to any
// copy kept before, which may hold older progress.
platform::IoStatus SaveSystem::KeepAside() {
    platform::IoStatus status = _files.KeepAside(_dataPath, kCorruptSuffix, kMaxKeptAside, _keptAs);
    _keepAsidePending = !status.Ok();
    return status;
}

}  // namespace data
