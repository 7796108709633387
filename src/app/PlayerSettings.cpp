/*
 * Keeps two copies of the settings, one as the run uses them and one as the file holds them, so an
 * audio offset from the options can override the first without reaching the second.
 */
#include "app/PlayerSettings.h"

#include "platform/DataDirectory.h"

namespace app {

PlayerSettings::PlayerSettings(const AppOptions& options) {
    if (const auto dir = platform::DataDirectory::Resolve(options.dataDir)) {
        _store.emplace(*dir, _files);
        _saved = _store->Load();
    }
    _current = _saved;
    if (options.audioOffsetMs) {
        _current.audioOffsetMs = *options.audioOffsetMs;
    }
}

platform::IoStatus PlayerSettings::Keep(const data::Settings& settings) {
    // Compared before _current is overwritten: with 10 in the file and 30 from the flag, settings
    // arriving with 30 still save 10, while 25 saves 25.
    const bool offsetSet = settings.audioOffsetMs != _current.audioOffsetMs;
    const double savedOffset = _saved.audioOffsetMs;
    _current = settings;
    _saved = settings;
    if (!offsetSet) {
        _saved.audioOffsetMs = savedOffset;
    }
    if (!_store) {
        return platform::IoStatus::Failure("no data folder to keep settings.json in");
    }
    return _store->Save(_saved);
}

std::string PlayerSettings::Notice() const {
    return _store ? _store->Notice() : std::string();
}

data::Settings LoadPlayerSettings(const AppOptions& options) {
    return PlayerSettings(options).Current();
}

}  // namespace app
