/*
 * Loads the song catalogue, adds the player's library to it, and turns the quick-play options into
 * one song and one difficulty. Loading goes through boot's loader with a probe that supplies each
 * audio file's length; choosing then runs the same name match over songs, skipped songs and
 * difficulties. A failed choice returns nothing and leaves its reason in the caller's error
 * string, which a successful one does not touch.
 */
#include "app/QuickPlayChoice.h"

#include <algorithm>
#include <cctype>

#include "boot/CatalogueLoader.h"
#include "platform/DataDirectory.h"
#include "platform/PosixFileSystem.h"
#include "platform/desktop/ClipReader.h"

namespace app {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // The size check comes first because this form of std::equal takes no end for b and would read
    // past a shorter one. The casts keep std::tolower defined for negative chars, such as UTF-8
    // bytes where char is signed.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry whose name matches exactly, else the only one matching without case.
template <typename T, typename NameOf>
T Pick(const std::vector<T>& entries, const std::string& wanted, NameOf nameOf) {
    // A value-initialised T means no match: a null pointer for songs and difficulties, an empty
    // name for skipped songs.
    T loose{};
    int looseCount = 0;
    for (const T& entry : entries) {
        if (nameOf(entry) == wanted) {
            return entry;
        }
        if (SameIgnoringCase(nameOf(entry), wanted)) {
            loose = entry;
            ++looseCount;
        }
    }
    // Two loose matches are ambiguous and give nothing: with "Echo" and "ECHO" listed, "echo"
    // picks neither, while "Echo" has already returned from the loop.
    return looseCount == 1 ? loose : T{};
}

template <typename T, typename NameOf>
std::string List(const std::vector<T>& entries, NameOf nameOf) {
    std::string list;
    for (const T& entry : entries) {
        list += (list.empty() ? "" : ", ") + nameOf(entry);
    }
    return list;
}

std::optional<boot::AudioFileInfo> ProbeAudio(const std::string& path) {
    platform::desktop::ClipReader::FileInfo info;
    if (!platform::desktop::ClipReader::Probe(path, info)) {
        return std::nullopt;
    }
    // Divided as double and only then narrowed to float: 441000 frames at 44100 Hz give 10
    // seconds.
    return boot::AudioFileInfo{
        static_cast<float>(static_cast<double>(info.frames) / info.sampleRate), info.channels,
        info.sampleRate};
}

}  // namespace

boot::SongCatalogue LoadPlayableCatalogue(const std::string& contentDir,
                                          const AppOptions& options) {
    platform::PosixFileSystem files;
    const boot::CatalogueLoader loader(files, &ProbeAudio);
    boot::SongCatalogue catalogue = loader.Load(contentDir);
    // Without a data directory the catalogue is the content folder's alone.
    if (const auto dataDir = platform::DataDirectory::Resolve(options.dataDir)) {
        loader.AddLibrary(catalogue, *dataDir + "/" + boot::CatalogueLoader::kLibraryFolder);
    }
    return catalogue;
}

std::optional<QuickPlayLevel> ChooseQuickPlayLevel(const std::string& contentDir,
                                                   const AppOptions& options, std::string& error) {
    boot::SongCatalogue catalogue = LoadPlayableCatalogue(contentDir, options);
    if (options.quickPlaySong) {
        // A song that is listed but could not be loaded is named with its reason, not as absent.
        auto skippedName = [](const boot::SongCatalogue::Skipped& s) { return s.name; };
        const auto found =
            Pick(catalogue.songs, *options.quickPlaySong, [](const auto& s) { return s->_name; });
        const auto skipped = Pick(catalogue.skippedSongs, *options.quickPlaySong, skippedName);
        // The skip reason is used only when no playable song matches, so a loaded song wins over a
        // skipped one of the same name.
        if (found == nullptr && !skipped.name.empty()) {
            error = "song \"" + skipped.name + "\" was skipped when the catalogue at " +
                    contentDir + " was loaded: " + skipped.reason;
            if (!catalogue.songs.empty()) {
                error += "; songs: " + List(catalogue.songs,
                                            [](const auto& s) { return "\"" + s->_name + "\""; });
            }
            return std::nullopt;
        }
    }
    if (catalogue.songs.empty()) {
        error = "no playable songs in the catalogue at " + contentDir +
                " (build the content with 'make', or pass --content-dir DIR)";
        return std::nullopt;
    }
    auto songName = [](const std::shared_ptr<gameplay::Song>& s) { return s->_name; };
    // front() below needs a song in the list, which the empty-catalogue return above guarantees.
    QuickPlayLevel level;
    // No song named: the tutorial's, the one a first start plays.
    const std::string wanted = options.quickPlaySong.value_or(catalogue.tutorialSong != nullptr
                                                                  ? catalogue.tutorialSong->_name
                                                                  : catalogue.songs.front()->_name);
    level.song = Pick(catalogue.songs, wanted, songName);
    if (level.song == nullptr) {
        error = "no song \"" + wanted + "\" in the catalogue; songs: " +
                List(catalogue.songs, [](const auto& s) { return "\"" + s->_name + "\""; });
        return std::nullopt;
    }

    auto difficultName = [](const std::shared_ptr<gameplay::Difficult>& d) { return d->_name; };
    std::shared_ptr<gameplay::Difficult> difficult;
    if (options.difficulty) {
        difficult = Pick(catalogue.difficulties, *options.difficulty, difficultName);
        if (difficult == nullptr) {
            error = "no difficulty \"" + *options.difficulty +
                    "\" in the catalogue; difficulties: " +
                    (catalogue.difficulties.empty() ? std::string("none")
                                                    : List(catalogue.difficulties, difficultName));
            return std::nullopt;
        }
    } else {
        // The loop runs to the end, so if two entries have id 1 the later one is taken.
        for (const auto& d : catalogue.difficulties) {
            if (d->_id == 1) {
                difficult = d;
            }
        }
    }
    // The entry is copied out of the catalogue, so a speed override changes this level only.
    // Without an entry of id 1 the built-in one stands in, at multiplier 1.
    level.difficult = difficult != nullptr ? *difficult : gameplay::Difficult{"Normal", 1, 1.0f};
    if (options.speed) {
        level.difficult._speedMultiplier = *options.speed;
    }
    return level;
}

}  // namespace app
