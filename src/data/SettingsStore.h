#pragma once

#include <string>

#include "data/Settings.h"
#include "platform/FileSystem.h"

namespace data {

// Reads and writes the settings as <data directory>/settings.json, apart from save.dat.
// A save goes through a flushed settings.json.tmp renamed over the file, so a crash leaves the
// previous settings whole. A file that cannot be used gives the defaults for what it spoils and
// is moved to settings.json.corrupt (.2, .3, ... when taken) before anything replaces it; fields
// this version does not know are written back as they were read.
class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.json";
    static constexpr const char* kCorruptSuffix = ".corrupt";
    static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
    static constexpr int kMaxKeptAside = 100;

    SettingsStore(std::string dataDirectory, platform::FileSystem& files);

    [[nodiscard]] const std::string& Path() const { return _path; }

    // The saved settings, or the defaults where there are none or they cannot be used. A file
    // that cannot be used is said once, as a warning, and Notice() keeps the line for a screen.
    [[nodiscard]] Settings Load();
    // A failure is handed back; the previous file is then still in place.
    [[nodiscard]] platform::IoStatus Save(const Settings& settings);

    // The line that told the player their settings file could not be used; empty when it could.
    [[nodiscard]] const std::string& Notice() const { return _notice; }

private:
    platform::IoStatus KeepAside();

    std::string _path;
    platform::FileSystem& _files;
    std::string _unknownFields = "{}";  // JSON object of the fields read but not understood
    bool _keepAsidePending = false;
    std::string _keptAs;
    std::string _notice;
};

}  // namespace data
