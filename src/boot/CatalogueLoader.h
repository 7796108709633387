#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "boot/SongCatalogue.h"

namespace platform {
class FileSystem;
}

namespace boot {

// What the player needs to know about an audio file without decoding it.
struct AudioFileInfo {
    float lengthSeconds = 0.0f;
    int channels = 2;
    int frequency = 44100;
};

// Looks at an audio file; nothing when it is missing or cannot be read.
using AudioProbe = std::function<std::optional<AudioFileInfo>(const std::string& path)>;

// Reads catalogue.json and every onset track it names from one content folder and makes the
// Song and Difficult records. A bad entry is logged as a warning naming it and skipped; a
// missing or unreadable catalogue gives an empty one. Never throws.
// Without a probe the audio file must exist and its format is taken from its onset track (which
// sprout-import wrote from the decoded audio); a front end that decodes can pass a real probe.
class CatalogueLoader {
public:
    explicit CatalogueLoader(platform::FileSystem& files, AudioProbe probe = {});

    [[nodiscard]] SongCatalogue Load(const std::string& contentDir) const;

    // The player's library: every <stem>.song.json in songsDir (what sprout-import writes
    // without --out), in file-name order, appended after the catalogue's songs. Paths in an entry
    // are relative to songsDir. A damaged entry is skipped with one warning naming it; a missing
    // folder is an empty library.
    void AddLibrary(SongCatalogue& catalogue, const std::string& songsDir) const;

    static constexpr const char* kLibraryFolder = "songs";  // in the data directory
    static constexpr const char* kEntrySuffix = ".song.json";
    static constexpr std::size_t kMaxEntryBytes = 64u << 10;
    static constexpr const char* kCatalogueFile = "catalogue.json";
    static constexpr std::size_t kMaxCatalogueBytes = 1u << 20;
    static constexpr std::size_t kMaxTrackBytes = 32u << 20;
    static constexpr int kDifficultyCount = 3;  // the highscore arrays have three entries

private:
    platform::FileSystem& _files;
    AudioProbe _probe;
};

}  // namespace boot
