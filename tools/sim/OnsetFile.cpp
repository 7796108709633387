/*
 * Turns a JSON file or a tempo into a list of onsets for the simulator. ReadOnsetFile loads the
 * file under a size cap, parses it without exceptions, finds the list at the top level or under
 * "onsets", and passes each entry to ReadOnset. A failure at any step returns nullopt with the
 * reason in error, so one bad entry rejects the whole file. MetronomeOnsets needs no file and
 * computes evenly spaced beats.
 */
#include "OnsetFile.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/PosixFileSystem.h"

namespace sim {

namespace {

// Far above any song; a bound so a damaged file cannot ask for an endless clip.
constexpr float kMaxLengthSeconds = 86400.0f;
constexpr std::size_t kMaxFileBytes = 64u << 20;

// A length or strength that is absent or not a number keeps the value onset came with. The result
// depends on the timestamp: 0 and 86400 pass, -0.1 fails.
bool ReadOnset(const nlohmann::json& entry, gameplay::Onset& onset) {
    if (entry.is_number()) {
        onset.timestamp = entry.get<float>();
    } else if (entry.is_object() && entry.contains("timestamp") && entry["timestamp"].is_number()) {
        onset.timestamp = entry["timestamp"].get<float>();
        if (entry.contains("length") && entry["length"].is_number()) {
            onset.length = entry["length"].get<float>();
        }
        if (entry.contains("strength") && entry["strength"].is_number()) {
            onset.strength = entry["strength"].get<float>();
        }
    } else {
        return false;
    }
    return std::isfinite(onset.timestamp) && onset.timestamp >= 0.0f &&
           onset.timestamp <= kMaxLengthSeconds;
}

}  // namespace

std::optional<OnsetFile> ReadOnsetFile(const std::string& path, std::string& error) {
    std::vector<std::uint8_t> bytes;
    platform::PosixFileSystem files;
    if (files.ReadAll(path, kMaxFileBytes, bytes, error) != platform::FileSystem::ReadOutcome::Ok) {
        return std::nullopt;
    }
    const nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = "onset file " + path + " is not valid JSON";
        return std::nullopt;
    }
    OnsetFile file;
    // Points into doc rather than copying the list, so doc must outlive it.
    const nlohmann::json* list = &doc;
    if (doc.is_object()) {
        // A missing format is accepted. The is_string test comes first because get<std::string>
        // throws on other types.
        if (doc.contains("format") &&
            (!doc["format"].is_string() || doc["format"].get<std::string>() != "sprout-onsets")) {
            error = "onset file " + path + " is not a sprout-onsets track";
            return std::nullopt;
        }
        // "duration" is tried first; a value that is no number or lies outside the range is passed
        // over, and "length" gets its turn.
        for (const char* key : {"duration", "length"}) {
            if (doc.contains(key) && doc[key].is_number() && doc[key].get<float>() > 0.0f &&
                doc[key].get<float>() <= kMaxLengthSeconds) {
                file.lengthSeconds = doc[key].get<float>();
                break;
            }
        }
        if (!doc.contains("onsets")) {
            error = "onset file " + path + " has no \"onsets\" list";
            return std::nullopt;
        }
        list = &doc["onsets"];
    }
    if (!list->is_array()) {
        error = "onset file " + path + ": the onsets are not a list";
        return std::nullopt;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        gameplay::Onset onset;
        if (!ReadOnset((*list)[i], onset)) {
            error = "onset file " + path + ": entry " + std::to_string(i) +
                    " is not a timestamp from 0 to 86400 s";
            return std::nullopt;
        }
        file.onsets.push_back(onset);
    }
    return file;
}

std::vector<gameplay::Onset> MetronomeOnsets(float bpm, float lengthSeconds) {
    std::vector<gameplay::Onset> onsets;
    // bpm must be above zero, or the loop does not end. Each time is the index times the beat, so
    // rounding does not add up. At 120 bpm the beat is 0.5, and a length of 2 gives 0, 0.5, 1 and
    // 1.5.
    const double beat = 60.0 / bpm;
    for (int i = 0;; ++i) {
        const double t = beat * i;
        if (t >= lengthSeconds) {
            break;
        }
        onsets.push_back({static_cast<float>(t), 0.1f, 1.0f});
    }
    return onsets;
}

}  // namespace sim
