/*
 * Keeps the player's settings in a JSON file, read field by field so that one bad value costs just
 * that field. Load takes each known field out of the parsed object as it reads it; the remainder
 * goes to _unknownFields, which Save writes back. A file with a problem is moved aside by Load,
 * and if that fails, _keepAsidePending makes the next Save try again. Load has to run before Save
 * on the same store, or Save knows nothing of the extra fields in the file.
 */
#include "data/SettingsStore.h"

#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace data {

namespace {

// These names are the file format. After a rename, the value under the old name would count as an
// unknown field and the setting would fall back to its default.
constexpr const char* kAudioOffsetMs = "audio_offset_ms";
constexpr const char* kJudgeAtTapTime = "judge_at_tap_time";
constexpr const char* kHitErrorBar = "hit_error_bar";
constexpr const char* kMusicVolume = "music_volume";
constexpr const char* kEffectsVolume = "effects_volume";
constexpr const char* kReducedMotion = "reduced_motion";
constexpr const char* kHaptics = "haptics";
constexpr const char* kVersion = "version";
constexpr int kFormatVersion = 1;

// Reads one known field into value when it is usable; otherwise says why in problems.
class FieldReader {
public:
    // Both references are written to: fields are erased from object and complaints are added to
    // problems, so both must outlive the reader.
    FieldReader(nlohmann::json& object, std::string& problems)
        : _object(object), _problems(problems) {}

    // An absent field is no problem and leaves value at its default.
    void Flag(const char* name, bool& value) {
        auto it = _object.find(name);
        if (it == _object.end()) {
            return;
        }
        if (it->is_boolean()) {
            value = it->get<bool>();
        } else {
            Spoilt(std::string(name) + " is not true or false");
        }
        // Erased even when it was unusable, so that the bad value does not end up among the
        // unknown fields and get written back.
        _object.erase(it);
    }

    // Both limits are allowed. A music_volume of 1.5 leaves value as it was and adds "music_volume
    // is not a number from 0 to 1".
    template <typename Number>
    void Range(const char* name, Number& value, double low, double high) {
        auto it = _object.find(name);
        if (it == _object.end()) {
            return;
        }
        // Anything but a number becomes NaN, which isfinite then refuses, so one branch reports
        // both kinds of fault.
        const double v = it->is_number() ? it->get<double>() : std::nan("");
        if (std::isfinite(v) && v >= low && v <= high) {
            value = static_cast<Number>(v);
        } else {
            Spoilt(std::string(name) + " is not a number from " + Text(low) + " to " + Text(high));
        }
        _object.erase(it);
    }

private:
    static std::string Text(double v) {
        std::array<char, 32> text{};
        const auto end = std::to_chars(text.data(), text.data() + text.size(), v).ptr;
        return {text.data(), end};
    }
    void Spoilt(const std::string& why) { _problems += _problems.empty() ? why : ", " + why; }

    nlohmann::json& _object;
    std::string& _problems;
};

// A volume as the player reads it in the file: 0.1, not 0.100000001490116. The shortest text
// of the float reads back as the same float.
double AsWritten(float value) {
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    double shortest = 0.0;
    std::from_chars(text.data(), end, shortest);
    return shortest;
}

}  // namespace

SettingsStore::SettingsStore(std::string dataDirectory, platform::FileSystem& files)
    : _path(std::move(dataDirectory) + "/" + kFileName), _files(files) {}

Settings SettingsStore::Load() {
    Settings settings;
    std::vector<std::uint8_t> bytes;
    std::string problem;
    const auto outcome = _files.ReadAll(_path, kMaxFileBytes, bytes, problem);
    if (outcome == platform::FileSystem::ReadOutcome::NotFound) {
        return settings;
    }
    bool someUsed = false;
    if (outcome == platform::FileSystem::ReadOutcome::Ok) {
        // The last argument turns exceptions off: bad text gives a discarded value instead.
        nlohmann::json root = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (root.is_discarded()) {
            problem = "not valid JSON";
        } else if (!root.is_object()) {
            problem = "not a JSON object";
        } else {
            const Settings defaults;
            FieldReader read(root, problem);
            read.Range(kAudioOffsetMs, settings.audioOffsetMs, -Settings::kMaxAudioOffsetMs,
                       Settings::kMaxAudioOffsetMs);
            read.Flag(kJudgeAtTapTime, settings.judgeAtTapTime);
            read.Flag(kHitErrorBar, settings.hitErrorBar);
            read.Range(kMusicVolume, settings.musicVolume, 0.0, 1.0);
            read.Range(kEffectsVolume, settings.effectsVolume, 0.0, 1.0);
            read.Flag(kReducedMotion, settings.reducedMotion);
            read.Flag(kHaptics, settings.haptics);
            // Left in, the old version would be among the unknown fields and overwrite the one
            // Save writes.
            root.erase(kVersion);
            // Stored before problem is looked at, so the unknown fields also survive a file with a
            // spoilt known field.
            _unknownFields = root.dump();
            // True just when a value read differs from its default; it chooses the wording of the
            // notice and nothing else.
            someUsed = !(settings == defaults);
            if (problem.empty()) {
                return settings;
            }
        }
    }
    // Has to run before the notice is put together, which quotes _keptAs and the error. The good
    // fields stay in settings.
    const platform::IoStatus kept = KeepAside();
    _notice =
        std::string(kFileName) + " cannot be used (" + problem + "): " +
        (someUsed ? "its other settings are kept, the rest are the defaults"
                  : "the settings are the defaults") +
        "; " +
        (kept.Ok() ? "the file is kept as " + _keptAs
                   : "it is not yet kept aside (" + kept.error + "), the next save tries again");
    engine::Log::Warning(_notice);
    return settings;
}

platform::IoStatus SettingsStore::Save(const Settings& settings) {
    nlohmann::ordered_json out;
    out[kVersion] = kFormatVersion;
    out[kAudioOffsetMs] = settings.audioOffsetMs;
    out[kJudgeAtTapTime] = settings.judgeAtTapTime;
    out[kHitErrorBar] = settings.hitErrorBar;
    out[kMusicVolume] = AsWritten(settings.musicVolume);
    out[kEffectsVolume] = AsWritten(settings.effectsVolume);
    out[kReducedMotion] = settings.reducedMotion;
    out[kHaptics] = settings.haptics;
    // Until Load has parsed an object this is "{}", and the loop adds nothing.
    const nlohmann::json unknown = nlohmann::json::parse(_unknownFields, nullptr, false);
    if (unknown.is_object()) {
        for (const auto& [name, value] : unknown.items()) {
            // Cannot overwrite a setting from above, because Load erased the known names and the
            // version from this object.
            out[name] = value;
        }
    }
    const std::string text = out.dump(2) + "\n";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    platform::IoStatus status = _files.ReplaceFile(_path, bytes, [this] {
        if (_keepAsidePending) {
            (void)KeepAside();
        }
    });
    // After a failed save the flag stays as KeepAside left it, so a move still owed is tried again
    // next time.
    if (status.Ok()) {
        _keepAsidePending = false;  // the file is ours now
    }
    return status;
}

// The player may have written the file by hand: keep it for them to mend, next to any copy
// kept before.
platform::IoStatus SettingsStore::KeepAside() {
    platform::IoStatus status = _files.KeepAside(_path, kCorruptSuffix, kMaxKeptAside, _keptAs);
    _keepAsidePending = !status.Ok();
    return status;
}

}  // namespace data
