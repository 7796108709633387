/*
 * Turns a JSON catalogue and the files it names into songs, difficulties, a starting list and a
 * tutorial song, and can then append songs found one per file in a library folder. Both routes go
 * through LoadSong, which checks an entry, reads its onset track and settles the audio format
 * before it builds a Song. The small member readers answer nothing for a value that is absent or
 * of the wrong type, so each caller decides whether to skip the entry or use a default. AddLibrary
 * expects the catalogue that Load returned, because it checks names against the loaded songs and
 * appends behind them.
 */
#include "boot/CatalogueLoader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "gameplay/level/Onset.h"
#include "gameplay/level/OnsetTrack.h"
#include "platform/FileSystem.h"

namespace boot {

namespace {

using Json = nlohmann::json;

// A path that starts with "/" is taken as it stands; any other is joined to the folder, so
// "a/b.ogg" in "content" becomes "content/a/b.ogg".
std::string Resolve(const std::string& dir, const std::string& path) {
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    return dir + "/" + path;
}

// Parses a JSON file; a reason instead when it is missing, too large or not JSON.
std::optional<Json> ReadJson(platform::FileSystem& files, const std::string& path,
                             std::size_t maxBytes, std::string& reason) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    switch (files.ReadAll(path, maxBytes, bytes, error)) {
        case platform::FileSystem::ReadOutcome::NotFound:
            reason = path + " not found";
            return {};
        case platform::FileSystem::ReadOutcome::Failed:
            reason = path + " cannot be read (" + error + ")";
            return {};
        case platform::FileSystem::ReadOutcome::Ok:
            break;
    }
    // The last argument turns off parse exceptions: bad text comes back as a discarded value,
    // which the check below turns into a reason.
    Json doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded()) {
        reason = path + " is not valid JSON";
        return {};
    }
    return doc;
}

// The result points into the object, so it is valid only while the owning document lives. A value
// that is not an object answers null just like a missing key, but a key that is present with a
// JSON null gives a non-null pointer.
const Json* Member(const Json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// An empty string counts as missing, so a caller that gets a value can use it as a name or path
// without a further check.
std::optional<std::string> StringMember(const Json& object, const char* key) {
    const Json* value = Member(object, key);
    if (value == nullptr || !value->is_string() || value->get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

// Whole and fractional numbers are both accepted; a string holding digits is not converted.
std::optional<double> NumberMember(const Json& object, const char* key) {
    const Json* value = Member(object, key);
    if (value == nullptr || !value->is_number()) {
        return std::nullopt;
    }
    const double number = value->get<double>();
    if (!std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

// Only whole-number literals count: 3 is accepted, while 3.0 is a floating-point value to the JSON
// library and gives nothing. The range is checked before the narrowing cast, so 3000000000 is
// refused instead of wrapping to a negative number.
std::optional<std::int32_t> IntMember(const Json& object, const char* key) {
    const Json* value = Member(object, key);
    if (value == nullptr || !value->is_number_integer()) {
        return std::nullopt;
    }
    // Non-negative literals are held as unsigned 64-bit values. Read through the signed branch,
    // 18446744073709551615 would become -1 and pass the range check there.
    if (value->is_number_unsigned()) {
        const auto n = value->get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(n);
    }
    const auto n = value->get<std::int64_t>();
    if (n < std::numeric_limits<std::int32_t>::min() ||
        n > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(n);
}

// While hasAudioInfo is false, audio holds nothing but its defaults and must not be taken for the
// format of a real file.
struct Track {
    std::shared_ptr<gameplay::OnsetTrack> onsets;
    AudioFileInfo audio;  // as the importer decoded it
    bool hasAudioInfo = false;
};

// The onset track of one song; a reason when it cannot be played from.
std::optional<Track> ReadTrack(platform::FileSystem& files, const std::string& path,
                               std::string& reason) {
    const std::optional<Json> doc = ReadJson(files, path, CatalogueLoader::kMaxTrackBytes, reason);
    if (!doc) {
        return std::nullopt;
    }
    const Json* list = Member(*doc, "onsets");
    if (list == nullptr || !list->is_array()) {
        reason = path + " has no onsets list";
        return std::nullopt;
    }
    if (list->empty()) {
        reason = path + " has no onsets";
        return std::nullopt;
    }
    std::vector<gameplay::Onset> onsets;
    onsets.reserve(list->size());
    // The first bad onset rejects the whole track, so a song is not built on a partial list. The
    // reason gives the onset's position counted from 0.
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        const std::optional<double> timestamp = NumberMember(entry, "timestamp");
        const std::string where = path + ": onset " + std::to_string(i);
        if (!timestamp) {
            reason = where + " has no timestamp";
            return std::nullopt;
        }
        if (*timestamp < 0.0) {
            reason = where + " is negative";
            return std::nullopt;
        }
        if (!onsets.empty() && *timestamp < onsets.back().timestamp) {
            reason = where + " comes before the onset ahead of it (the list must be ascending)";
            return std::nullopt;
        }
        gameplay::Onset onset;
        onset.timestamp = static_cast<float>(*timestamp);
        // Length and strength are optional and become 0 when they are absent or not numbers; the
        // timestamp is the one required field.
        onset.length = static_cast<float>(NumberMember(entry, "length").value_or(0.0));
        onset.strength = static_cast<float>(NumberMember(entry, "strength").value_or(0.0));
        onsets.push_back(onset);
    }
    Track track;
    track.onsets = std::make_shared<gameplay::OnsetTrack>(std::move(onsets));
    // The duration decides whether there is audio information at all. With a duration of 12.5 and
    // nothing else, the track reports 12.5 seconds, 2 channels and 44100 Hz. Without one the track
    // is still returned, but LoadSong then needs a probe to learn the format.
    const std::optional<double> duration = NumberMember(*doc, "duration");
    if (duration && *duration > 0.0) {
        track.hasAudioInfo = true;
        track.audio.lengthSeconds = static_cast<float>(*duration);
        track.audio.channels = IntMember(*doc, "channels").value_or(2);
        track.audio.frequency = IntMember(*doc, "sampleRate").value_or(44100);
    }
    return track;
}

// Takes the place of the probe when none was given: the file has to exist as a regular file, and
// its format comes from the track. The error_code overload makes a failed lookup answer false
// instead of throwing.
std::optional<AudioFileInfo> ExistingFile(const std::string& path, const Track& track) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || !track.hasAudioInfo) {
        return std::nullopt;
    }
    return track.audio;
}

// Gives null for an entry that fails a check, after logging why. The entry's own fields are
// checked first, then the onset file, then the audio, so a wrong price costs no file access. A
// failed entry with a name is also added to the skipped list; one without a name is only logged.
std::shared_ptr<gameplay::Song> LoadSong(platform::FileSystem& files, const AudioProbe& probe,
                                         const std::string& dir, const Json& entry,
                                         std::size_t index, std::set<std::string>& names,
                                         std::vector<SongCatalogue::Skipped>& skipped) {
    auto skip = [&skipped](const std::string& name, const std::string& reason) {
        engine::Log::Warning("Song \"" + name + "\" skipped: " + reason);
        skipped.push_back({name, reason});
    };
    const std::optional<std::string> name = StringMember(entry, "name");
    if (!name) {
        engine::Log::Warning("Song entry " + std::to_string(index) + " skipped: it has no name");
        return nullptr;
    }
    // The name is claimed before the remaining checks, so a second entry with the same name is
    // refused even when the first one fails further down.
    if (!names.insert(*name).second) {
        skip(*name, "the name is used twice");
        return nullptr;
    }
    const std::optional<std::string> audio = StringMember(entry, "audio");
    const std::optional<std::string> onsetFile = StringMember(entry, "onsets");
    if (!audio || !onsetFile) {
        skip(*name, "it needs an \"audio\" and an \"onsets\" file");
        return nullptr;
    }
    // The price is required and 0 is valid; a missing price, 1.5 or -1 skips the song.
    const std::optional<std::int32_t> price = IntMember(entry, "price");
    if (!price || *price < 0) {
        skip(*name, "\"price\" must be a whole number of gems, 0 or more");
        return nullptr;
    }
    // Absent means false, but a present value of another type, null included, skips the song. That
    // check is what lets the get<bool> further down run without a type error.
    const Json* gems = Member(entry, "unlockeableByGems");
    if (gems != nullptr && !gems->is_boolean()) {
        skip(*name, "\"unlockeableByGems\" must be true or false");
        return nullptr;
    }
    std::string reason;
    const std::optional<Track> track = ReadTrack(files, Resolve(dir, *onsetFile), reason);
    if (!track) {
        skip(*name, "onset track " + reason);
        return nullptr;
    }
    const std::string audioPath = Resolve(dir, *audio);
    // A probe that was passed in has the last word, and the track's duration, channels and sample
    // rate are then ignored. ExistingFile is used only when the function object is empty.
    const std::optional<AudioFileInfo> info =
        probe ? probe(audioPath) : ExistingFile(audioPath, *track);
    if (!info) {
        skip(*name, "audio file " + audioPath + " is missing or unreadable");
        return nullptr;
    }
    // The negated comparison also rejects a length that is NaN. A channel count or sample rate of
    // 0 in the track file is caught here too, since the defaults replace only values that are
    // missing or not usable as integers.
    if (!(info->lengthSeconds > 0.0f) || info->channels < 1 || info->frequency < 1) {
        skip(*name, "audio file " + audioPath + " has no length");
        return nullptr;
    }
    auto clip = std::make_shared<engine::AudioClip>(*name, info->lengthSeconds, info->channels,
                                                    info->frequency);
    clip->SetFilePath(audioPath);
    auto song = std::make_shared<gameplay::Song>();
    song->_name = *name;
    song->_clip = std::move(clip);
    song->_rythmData = track->onsets;
    song->_unlockeableByGems = gems != nullptr && gems->get<bool>();
    song->_price = *price;
    return song;
}

// Works like LoadSong, with ids carrying the claimed ids from one call to the next, but a refused
// entry is only logged and not recorded in the catalogue.
std::shared_ptr<gameplay::Difficult> LoadDifficult(const Json& entry, std::size_t index,
                                                   std::set<std::int32_t>& ids) {
    const std::optional<std::string> name = StringMember(entry, "name");
    if (!name) {
        engine::Log::Warning("Difficulty entry " + std::to_string(index) +
                             " skipped: it has no name");
        return nullptr;
    }
    const std::string skipped = "Difficulty \"" + *name + "\" skipped: ";
    const std::optional<std::int32_t> id = IntMember(entry, "id");
    // With kDifficultyCount at 3 the accepted ids are 0 to 2, which fits an index into an array of
    // three. The message spells the ids out, so it has to change together with the constant.
    if (!id || *id < 0 || *id >= CatalogueLoader::kDifficultyCount) {
        engine::Log::Warning(skipped + "\"id\" must be 0, 1 or 2");
        return nullptr;
    }
    if (!ids.insert(*id).second) {
        engine::Log::Warning(skipped + "id " + std::to_string(*id) + " is used twice");
        return nullptr;
    }
    const std::optional<double> speed = NumberMember(entry, "speedMultiplier");
    if (!speed || *speed <= 0.0) {
        engine::Log::Warning(skipped + "\"speedMultiplier\" must be a number above 0");
        return nullptr;
    }
    auto difficult = std::make_shared<gameplay::Difficult>();
    difficult->_name = *name;
    difficult->_id = *id;
    difficult->_speedMultiplier = static_cast<float>(*speed);
    return difficult;
}

}  // namespace

CatalogueLoader::CatalogueLoader(platform::FileSystem& files, AudioProbe probe)
    : _files(files), _probe(std::move(probe)) {}

// The songs have to be filled in first, because the starting list stores positions in that vector
// and the tutorial is looked up among them. Only a catalogue that cannot be read or is not an
// object ends the load early; a missing list leaves its own part empty and the rest is still read.
SongCatalogue CatalogueLoader::Load(const std::string& contentDir) const {
    SongCatalogue catalogue;
    const std::string path = contentDir + "/" + kCatalogueFile;
    std::string reason;
    const std::optional<Json> doc = ReadJson(_files, path, kMaxCatalogueBytes, reason);
    if (!doc || !doc->is_object()) {
        engine::Log::Warning("Song catalogue not loaded: " +
                             (doc ? path + " is not a JSON object" : reason));
        return catalogue;
    }

    std::set<std::string> names;
    if (const Json* songs = Member(*doc, "songs"); songs != nullptr && songs->is_array()) {
        for (std::size_t i = 0; i < songs->size(); ++i) {
            if (auto song = LoadSong(_files, _probe, contentDir, (*songs)[i], i, names,
                                     catalogue.skippedSongs)) {
                catalogue.songs.push_back(std::move(song));
            }
        }
    } else {
        engine::Log::Warning("Song catalogue " + path + " has no \"songs\" list");
    }

    std::set<std::int32_t> ids;
    if (const Json* list = Member(*doc, "difficulties"); list != nullptr && list->is_array()) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (auto difficult = LoadDifficult((*list)[i], i, ids)) {
                catalogue.difficulties.push_back(std::move(difficult));
            }
        }
    }
    if (ids.count(1) == 0) {
        engine::Log::Warning("Song catalogue " + path +
                             " has no difficulty with id 1, the one levels are started with");
    }

    if (const Json* available = Member(*doc, "initialAvailable");
        available != nullptr && available->is_array()) {
        for (const Json& entry : *available) {
            // An entry that is not a string is compared by its JSON text, which also gives the
            // warning something to show.
            const std::string name = entry.is_string() ? entry.get<std::string>() : entry.dump();
            bool found = false;
            for (std::size_t i = 0; i < catalogue.songs.size() && !found; ++i) {
                if (catalogue.songs[i]->_name == name) {
                    // The index is the place among the loaded songs, not in the file: if the first
                    // of three entries was skipped, the song of the second one has index 0.
                    catalogue.initialAvailableSongs.push_back(static_cast<std::int32_t>(i));
                    found = true;
                }
            }
            if (!found) {
                engine::Log::Warning("Initially available song \"" + name +
                                     "\" is not in the catalogue");
            }
        }
    }

    if (const std::optional<std::string> tutorial = StringMember(*doc, "tutorial")) {
        catalogue.tutorialSong = catalogue.FindSong(*tutorial);
        if (catalogue.tutorialSong == nullptr) {
            engine::Log::Warning("Tutorial song \"" + *tutorial + "\" is not in the catalogue");
        }
    } else {
        engine::Log::Warning("Song catalogue " + path + " names no tutorial song");
    }
    return catalogue;
}

void CatalogueLoader::AddLibrary(SongCatalogue& catalogue, const std::string& songsDir) const {
    std::error_code ec;
    if (!std::filesystem::is_directory(songsDir, ec)) {
        return;
    }
    std::vector<std::string> entries;
    // The error_code forms of the constructor and of increment keep an unreadable folder from
    // throwing; an error ends the loop and is handled after it.
    for (auto it = std::filesystem::directory_iterator(songsDir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string file = it->path().filename().string();
        // The strict size comparison asks for at least one character before the suffix, so a file
        // called just ".song.json" is passed over.
        if (file.size() > std::string(kEntrySuffix).size() && file.ends_with(kEntrySuffix)) {
            entries.push_back(file);
        }
    }
    // An error part-way also drops the names gathered so far, so songs are added from a complete
    // listing or not at all.
    if (ec) {
        engine::Log::Warning("Song library " + songsDir + " not read: " + ec.message());
        return;
    }
    // Directory order is unspecified, so sorting keeps the song order, and the winner among equal
    // names, the same from run to run. The comparison is by character code, which puts "B" before
    // "a".
    std::sort(entries.begin(), entries.end());
    // Starting from the loaded names means a library song cannot repeat one of them: the
    // catalogue's song stays and the library's is skipped.
    std::set<std::string> names;
    for (const auto& song : catalogue.songs) {
        names.insert(song->_name);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string path = songsDir + "/" + entries[i];
        std::string reason;
        const std::optional<Json> entry = ReadJson(_files, path, kMaxEntryBytes, reason);
        if (!entry) {
            engine::Log::Warning("Library song " + entries[i] + " skipped: " + reason);
            continue;
        }
        // LoadSong would refuse this entry too, but could give only its position; checking here
        // lets the warning name the file.
        if (!StringMember(*entry, "name")) {
            engine::Log::Warning("Library song " + entries[i] + " skipped: it has no name");
            continue;
        }
        if (auto song =
                LoadSong(_files, _probe, songsDir, *entry, i, names, catalogue.skippedSongs)) {
            catalogue.songs.push_back(std::move(song));
            // The player's own songs are theirs to play: never locked behind gems or an ad.
            catalogue.initialAvailableSongs.push_back(
                static_cast<std::int32_t>(catalogue.songs.size() - 1));
        }
    }
}

}  // namespace boot
