#pragma once

#include <memory>
#include <string>

#include "data/UserData.h"
#include "platform/FileSystem.h"

namespace data {

// Reads and writes the player record as <data directory>/save.dat.
// A save goes to save.dat.tmp, is flushed to disk and renamed over save.dat, so a crash leaves
// the previous save whole. A save.dat that cannot be read is moved to save.dat.corrupt (or
// save.dat.corrupt.2, .3, ... when that is taken) before anything replaces it.
class SaveSystem {
public:
    static constexpr const char* kFileName = "save.dat";
    static constexpr const char* kCorruptSuffix = ".corrupt";
    static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
    static constexpr int kMaxKeptAside = 100;

    SaveSystem(std::string persistentDataDirectory, platform::FileSystem& files);

    [[nodiscard]] const std::string& DataPath() const { return _dataPath; }

    // Replaces the save with the whole graph. A failure is handed back, not logged or retried;
    // the previous save is then still in place.
    [[nodiscard]] platform::IoStatus SaveData(const UserData& userData);
    // The saved record, or defaultData when there is none or it cannot be read.
    [[nodiscard]] std::shared_ptr<UserData> LoadData(std::shared_ptr<UserData> defaultData);

private:
    platform::IoStatus KeepAside();

    std::string _directory;
    std::string _dataPath;
    platform::FileSystem& _files;
    bool _keepAsidePending = false;
    std::string _keptAs;
};

}  // namespace data
