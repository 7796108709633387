/*
 * Turns a song file into a chart on disk. Decoded blocks go to the beat tracker while the file is
 * read, then the gathered signal goes through the onset detector, and beats, detections and
 * detection function meet in BuildChart. Import runs that analysis, refuses charts with too few
 * notes and writes the track, the entry and, on request, a copy of the audio. Errors travel as
 * text in the result: a non-empty string ends the work or makes the later steps skip. Output is
 * built under temporary names and renamed at the end, the entry last.
 */
#include "Importer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "AnalysisAudio.h"
#include "BeatTracker.h"
#include "cli/StopSignal.h"

namespace songimport {

namespace {

namespace fs = std::filesystem;

// Returns an empty string on success, otherwise the error line. The stream is closed before it is
// tested because buffered text may only reach the disk on close, so a full disk can first show
// there.
std::string WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return out ? std::string() : "cannot write " + path.string();
}

// Where the entry points to the audio: relative to the catalogue's folder when it can be.
std::string AudioReference(const fs::path& audio, const fs::path& outDir) {
    // lexically_relative compares only the text of the paths, so both are made absolute and
    // canonical first. The weak form accepts a folder that does not exist yet.
    std::error_code ec;
    const fs::path absAudio = fs::weakly_canonical(fs::absolute(audio, ec), ec);
    const fs::path absOut = fs::weakly_canonical(fs::absolute(outDir, ec), ec);
    const fs::path relative = absAudio.lexically_relative(absOut);
    // With the catalogue in /m, /m/songs/a.ogg becomes songs/a.ogg. With the catalogue in /m/out,
    // /m/a.ogg would become ../a.ogg, so the absolute path is used instead; an empty result means
    // no relative path exists.
    if (!relative.empty() && *relative.begin() != "..")
        return relative.generic_string();
    return absAudio.generic_string();
}

}  // namespace

ImportResult Analyse(const fs::path& audio, const AnalysisSettings& analysis,
                     const PickSettings& pick, const ChartSettings& chart,
                     std::atomic<double>* decodedSeconds) {
    ImportResult result;
    const std::clock_t started = std::clock();
    AnalysisAudio signal;
    std::unique_ptr<BeatTracker> tracker;
    result.error = LoadAnalysisAudio(audio, signal, [&](std::span<const float> block, int rate) {
        // The tracker needs the sample rate, which arrives with the first block. If no block
        // arrives the pointer stays null, which is why it is tested again after decoding.
        if (!tracker)
            tracker = std::make_unique<BeatTracker>(rate);
        if (tracker->Valid())
            tracker->Feed(block);
        // A separate load and store is enough because this thread is the only writer here; other
        // threads just read. Relaxed order will do, as no other data is published through the
        // counter.
        if (decodedSeconds != nullptr)
            decodedSeconds->store(decodedSeconds->load(std::memory_order_relaxed) +
                                      static_cast<double>(block.size()) / rate,
                                  std::memory_order_relaxed);
    });
    // Copied before the error test, so a failed result still carries whatever the loader filled
    // in.
    result.info = signal.info;
    result.headerFrames = signal.headerFrames;
    if (!result.error.empty())
        return result;
    OnsetAnalyzer analyzer(analysis, AnalysisAudio::kRate);
    // Feed and Finish use the detector without testing it, so an analyzer that is not valid must
    // not get past this point.
    if (!analyzer.Valid()) {
        result.error = "unknown onset method '" + analysis.method + "'";
        return result;
    }
    // One second of audio per chunk, so a stop request is noticed between chunks. The size does
    // not affect the detections: the analyzer carries a partial hop over from one Feed to the
    // next.
    constexpr std::size_t kChunk = AnalysisAudio::kRate;
    const std::span<const float> samples(signal.samples);
    for (std::size_t at = 0; at < samples.size(); at += kChunk) {
        if (cli::StopRequested()) {
            result.error = "stopped before the end";
            return result;
        }
        const auto chunk = samples.subspan(at, std::min(kChunk, samples.size() - at));
        analyzer.Feed(chunk);
    }
    ChartInput input;
    // Finish has to run before Descriptor is read, since flushing the last partial hop adds one
    // more value to the detection function.
    input.candidates = analyzer.Finish();
    input.clipSeconds = result.info.Seconds();
    // Without a usable tracker, RegularBeats is given an empty list.
    input.beats = RegularBeats(
        tracker && tracker->Valid() ? tracker->Finish() : std::vector<double>{}, input.clipSeconds);
    input.descriptor = analyzer.Descriptor();
    input.hopSeconds = analyzer.HopSeconds();
    // Refers to the local signal, so input must not be used after this function returns.
    input.audible = [&signal](double t) { return signal.AudibleAt(t); };
    result.candidates = input.candidates.size();
    // One period takes two beats; with fewer, bpm stays 0.
    if (input.beats.size() > 1) {
        std::vector<double> periods;
        for (std::size_t i = 1; i < input.beats.size(); ++i)
            periods.push_back(input.beats[i] - input.beats[i - 1]);
        // Only the middle element has to be in its sorted place. The median keeps a single odd gap
        // from moving the tempo: periods 0.50, 0.98, 0.50 and 0.52 give index 2, which is 0.52 s,
        // or about 115 bpm. With an even count it is the upper of the two middle values.
        std::nth_element(periods.begin(),
                         periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2),
                         periods.end());
        result.bpm = 60.0 / periods[periods.size() / 2];
    }
    Chart made = BuildChart(input, chart, pick);
    result.onsets = std::move(made.notes);
    result.onGrid = made.onGrid;
    result.triplets = made.triplets;
    result.filled = made.filled;
    result.analysisSeconds =
        static_cast<double>(std::clock() - started) / static_cast<double>(CLOCKS_PER_SEC);
    return result;
}

ImportResult Import(const ImportOptions& options) {
    ImportResult result = Analyse(options.audio, options.analysis, options.pick, options.chart,
                                  options.decodedSeconds);
    if (!result.error.empty())
        return result;
    const double seconds = result.info.Seconds();
    // Nine notes are refused, ten pass. This returns before any folder is created, so a song
    // without clear attacks leaves the disk untouched.
    if (result.onsets.size() < kMinPlayableNotes) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "no clear attacks: found %zu playable note%s in %.1f s of audio (%zu "
                      "detections), a chart needs %zu",
                      result.onsets.size(), result.onsets.size() == 1 ? "" : "s", seconds,
                      result.candidates, kMinPlayableNotes);
        result.error = line;
        return result;
    }
    // A header that claims no frames gives nothing to compare, and the rate test also guards the
    // division.
    if (result.info.sampleRate > 0 && result.headerFrames > 0) {
        const double claimed = static_cast<double>(result.headerFrames) / result.info.sampleRate;
        // The tolerance is half a second or one percent, whichever is larger: 0.5 s for a 30 s
        // clip, 2 s for a 200 s song. A mismatch only warns, as the chart rests on the decoded
        // length.
        if (std::abs(claimed - seconds) > std::max(0.5, 0.01 * seconds)) {
            char line[200];
            std::snprintf(line, sizeof line,
                          "the header says %.6g s but %.1f s decode (a cut or damaged file?); "
                          "the chart uses what decodes",
                          claimed, seconds);
            result.warnings.emplace_back(line);
        }
    }

    const fs::path outDir = options.outDir.empty() ? options.audio.parent_path() : options.outDir;
    std::error_code ec;
    // A bare file name such as a.ogg has an empty parent path, meaning the current folder, so
    // there is nothing to create.
    if (!outDir.empty())
        fs::create_directories(outDir, ec);
    if (ec) {
        result.error = "cannot create " + outDir.string() + ": " + ec.message();
        return result;
    }
    const std::string stem = options.audio.stem().string();
    const std::string name = options.name.empty() ? stem : options.name;
    result.trackFile = outDir / (stem + ".onsets.json");
    result.entryFile = outDir / (stem + ".song.json");
    if (options.copyAudio)
        result.audioFile = outDir / options.audio.filename();
    // A copy lies beside the entry, so its file name alone finds it.
    const std::string audioReference = options.copyAudio ? options.audio.filename().string()
                                                         : AudioReference(options.audio, outDir);

    // ordered_json keeps keys in insertion order, where plain json would sort them.
    nlohmann::ordered_json onsets = nlohmann::ordered_json::array();
    for (const TrackOnset& o : result.onsets)
        onsets.push_back(
            {{"timestamp", o.timestamp}, {"length", o.length}, {"strength", o.strength}});
    const nlohmann::ordered_json track = {
        {"format", "sprout-onsets"},
        {"version", 1},
        {"audio", audioReference},
        {"duration", seconds},
        {"sampleRate", result.info.sampleRate},
        {"channels", result.info.channels},
        {"analysis",
         {{"method", options.analysis.method},
          {"windowSeconds", options.analysis.windowSeconds},
          {"hopSeconds", options.analysis.hopSeconds},
          {"threshold", options.analysis.threshold},
          {"bpm", result.bpm},
          {"onGrid", result.onGrid},
          {"triplets", result.triplets},
          {"filled", result.filled},
          {"minGapSeconds", options.pick.minGapSeconds},
          {"maxPerWindow", options.pick.maxPerWindow},
          {"windowSeconds", options.pick.windowSeconds},
          {"maxPerSecond", options.pick.maxPerSecond},
          {"averageSeconds", options.pick.averageSeconds}}},
        {"onsets", onsets},
    };
    const nlohmann::ordered_json entry = {
        {"name", name},
        {"audio", audioReference},
        {"onsets", result.trackFile.filename().string()},
        {"price", options.price},
        {"unlockeableByGems", options.unlockeableByGems},
    };

    // Appends to the whole name, so a.song.json becomes a.song.json.part. Staying in the target's
    // folder keeps the later rename on one file system, where it replaces the target in one step.
    auto partOf = [](fs::path path) { return path += ".part"; };
    const fs::path trackTemp = partOf(result.trackFile);
    const fs::path entryTemp = partOf(result.entryFile);
    const fs::path audioTemp = options.copyAudio ? partOf(result.audioFile) : fs::path();
    // Removing a file that does not exist is no error, so this can run after a failure at any
    // stage. It overwrites ec, so the error text must be built before the call.
    auto cleanUp = [&] {
        fs::remove(trackTemp, ec);
        fs::remove(entryTemp, ec);
        if (!audioTemp.empty())
            fs::remove(audioTemp, ec);
    };
    std::error_code sameError;  // no copy yet is the usual case, not a failure
    // True when the audio already is the library's own copy; copying and renaming it are then
    // skipped. The separate error code keeps a missing target from setting ec, which the chain of
    // renames below tests.
    const bool sameFile =
        options.copyAudio && fs::equivalent(options.audio, result.audioFile, sameError);
    if (options.copyAudio && !sameFile) {
        fs::copy_file(options.audio, audioTemp, fs::copy_options::overwrite_existing, ec);
        if (ec)
            result.error = "cannot copy the audio into " + outDir.string() + ": " + ec.message();
    }
    if (result.error.empty())
        result.error = WriteFile(trackTemp, track.dump(1) + "\n");
    if (result.error.empty())
        result.error = WriteFile(entryTemp, entry.dump(2) + "\n");
    // ec is clear on entry, because earlier failures either returned or set the error. Each rename
    // runs only if the one before it worked, and it replaces an existing target, so importing a
    // song again updates its files.
    if (result.error.empty()) {
        // The entry goes last: the game lists a song by its entry.
        if (options.copyAudio && !sameFile)
            fs::rename(audioTemp, result.audioFile, ec);
        if (!ec)
            fs::rename(trackTemp, result.trackFile, ec);
        if (!ec)
            fs::rename(entryTemp, result.entryFile, ec);
        if (ec)
            result.error = "cannot write into " + outDir.string() + ": " + ec.message();
    }
    if (!result.error.empty())
        cleanUp();
    return result;
}

}  // namespace songimport
