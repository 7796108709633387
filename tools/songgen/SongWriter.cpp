/*
 * Stores a rendered song as an audio file through libsndfile and its event list as JSON. Both
 * writers fill a temporary file next to the target and pass it to one shared rename step, which
 * makes the result visible under its final name. Failures travel back as text, and an empty string
 * means success. A stop request ends the audio loop between blocks and takes the same path as a
 * write error, while the JSON writer runs to its end once called.
 */
#include "SongWriter.h"

#include <sndfile.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "cli/StopSignal.h"

namespace songgen {

namespace {

// Appends to the whole file name, so "a.ogg" becomes "a.ogg.part". Staying in the target's
// directory keeps the later rename within one file system.
std::filesystem::path TempBeside(const std::filesystem::path& path) {
    std::filesystem::path temp = path;
    temp += ".part";
    return temp;
}

// Call this only after the file is closed. The second use of ec overwrites the rename error, which
// is why the message names the paths and not the cause.
std::string Commit(const std::filesystem::path& temp, const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return "cannot move " + temp.string() + " to " + path.string();
    }
    return {};
}

}  // namespace

std::string WriteAudio(const std::filesystem::path& path, const StereoBuffer& audio,
                       AudioFormat format) {
    SF_INFO info{};
    info.samplerate = audio.sampleRate;
    info.channels = 2;
    switch (format) {
        case AudioFormat::Ogg:
            info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
            break;
        case AudioFormat::Wav:
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            break;
        case AudioFormat::Flac:
            info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
            break;
    }
    const std::filesystem::path temp = TempBeside(path);
    // The container comes from info.format, not from the file name, so the ".part" ending does no
    // harm.
    SNDFILE* file = sf_open(temp.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return "cannot write " + temp.string() + ": " + sf_strerror(nullptr);
    if (format == AudioFormat::Ogg) {
        // Quality 0.5 of libvorbis' scale (about 160 kb/s): transparent for synthesised music.
        double quality = 0.5;
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    }
    constexpr std::size_t kBlock = 8192;
    std::vector<float> interleaved(kBlock * 2);
    const std::size_t frames = audio.left.size();
    bool ok = true;
    // The stop request is looked at once per block of 8192 frames, about 0.19 s of audio at 44100
    // Hz.
    for (std::size_t start = 0; start < frames && ok && !cli::StopRequested(); start += kBlock) {
        const std::size_t n = std::min(kBlock, frames - start);
        for (std::size_t i = 0; i < n; ++i) {
            interleaved[2 * i] = audio.left[start + i];
            interleaved[2 * i + 1] = audio.right[start + i];
        }
        ok = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(n)) ==
             static_cast<sf_count_t>(n);
    }
    // The error text has to be copied here, because sf_close frees the handle it is read from.
    const std::string error = cli::StopRequested() ? "stopped" : ok ? "" : sf_strerror(file);
    // sf_close stands first in the condition so that it runs even when an error is already known.
    if (sf_close(file) != 0 || !error.empty()) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        return "cannot write " + path.string() + ": " + error;
    }
    return Commit(temp, path);
}

std::string WriteTruth(const std::filesystem::path& path, const SongRecipe& recipe,
                       const Score& score, const std::string& audioFile) {
    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    for (const NoteEvent& e : score.events) {
        events.push_back({{"time", score.Seconds(e.startSample)},
                          {"part", std::string(PartName(e.part))},
                          {"midi", e.midi},
                          {"length", e.lengthSeconds},
                          {"velocity", e.velocity}});
    }
    // ordered_json keeps the keys in the order written here; plain json would sort them by name.
    nlohmann::ordered_json truth = {
        {"id", recipe.id},
        {"name", recipe.title},
        {"audio", audioFile},
        {"seed", recipe.seed},
        {"bpm", recipe.bpm},
        {"beatsPerBar", recipe.beatsPerBar},
        {"sampleRate", score.sampleRate},
        {"lengthSeconds", score.Seconds(score.lengthSamples)},
        {"onsets", score.OnsetSeconds()},
        {"events", events},
    };
    const std::filesystem::path temp = TempBeside(path);
    {
        // The inner block ends the stream's life, and so closes the file, before Commit renames
        // it.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << truth.dump(1) << '\n';
        if (!out)
            return "cannot write " + temp.string();
    }
    return Commit(temp, path);
}

}  // namespace songgen
