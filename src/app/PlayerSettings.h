#pragma once

#include <optional>
#include <string>

#include "app/AppOptions.h"
#include "data/Settings.h"
#include "data/SettingsStore.h"
#include "platform/FileSystem.h"
#include "platform/PosixFileSystem.h"

namespace app {

// The player's settings as this run uses them and keeps them: settings.json in the data folder
// (the defaults without one or without a data folder; a damaged one is said once and kept
// aside), with --audio-offset-ms over the offset for this run only.
class PlayerSettings {
public:
    explicit PlayerSettings(const AppOptions& options);
    PlayerSettings(const PlayerSettings&) = delete;
    PlayerSettings& operator=(const PlayerSettings&) = delete;

    [[nodiscard]] const data::Settings& Current() const { return _current; }
    // The player changed them: they are this run's and the file's. An offset given by the flag
    // stays out of the file until the player sets one.
    [[nodiscard]] platform::IoStatus Keep(const data::Settings& settings);
    // The line said when the file could not be used; empty when it could.
    [[nodiscard]] std::string Notice() const;

private:
    platform::PosixFileSystem _files;
    std::optional<data::SettingsStore> _store;
    data::Settings _saved;    // as in the file
    data::Settings _current;  // as the run uses them
};

[[nodiscard]] data::Settings LoadPlayerSettings(const AppOptions& options);

}  // namespace app
