#include "app/PlayerSettings.h"

#include "data/SettingsStore.h"
#include "platform/DataDirectory.h"
#include "platform/PosixFileSystem.h"

namespace app {

data::Settings LoadPlayerSettings(const AppOptions& options) {
    data::Settings settings;
    if (const auto dir = platform::DataDirectory::Resolve(options.dataDir)) {
        platform::PosixFileSystem files;
        data::SettingsStore store(*dir, files);
        settings = store.Load();
    }
    if (options.audioOffsetMs) {
        settings.audioOffsetMs = *options.audioOffsetMs;
    }
    return settings;
}

}  // namespace app
