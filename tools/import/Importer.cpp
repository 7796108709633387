#include "Importer.h"

#include <ctime>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

namespace songimport {

namespace {

namespace fs = std::filesystem;

std::string WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return out ? std::string() : "cannot write " + path.string();
}

// Where the entry points to the audio: relative to the catalogue's folder when it can be.
std::string AudioReference(const fs::path& audio, const fs::path& outDir) {
    std::error_code ec;
    const fs::path absAudio = fs::weakly_canonical(fs::absolute(audio, ec), ec);
    const fs::path absOut = fs::weakly_canonical(fs::absolute(outDir, ec), ec);
    const fs::path relative = absAudio.lexically_relative(absOut);
    if (!relative.empty() && *relative.begin() != "..")
        return relative.generic_string();
    return absAudio.generic_string();
}

}  // namespace

ImportResult Analyse(const fs::path& audio, const AnalysisSettings& analysis,
                     const PickSettings& pick) {
    ImportResult result;
    const std::clock_t started = std::clock();
    std::unique_ptr<OnsetAnalyzer> analyzer;
    std::string analyzerError;
    result.error = DecodeMono(
        audio,
        [&](const AudioInfo& info) {
            result.info = info;
            analyzer = std::make_unique<OnsetAnalyzer>(analysis, info.sampleRate);
            if (!analyzer->Valid())
                analyzerError = "unknown onset method '" + analysis.method + "'";
        },
        [&](std::span<const float> block) {
            if (analyzerError.empty())
                analyzer->Feed(block);
        });
    if (result.error.empty())
        result.error = analyzerError;
    if (!result.error.empty())
        return result;
    // Some formats (MP3) only estimate their length up front; trust what was decoded.
    const std::vector<Candidate> candidates = analyzer->Finish();
    result.candidates = candidates.size();
    result.onsets = PickOnsets(candidates, result.info.Seconds(), pick);
    result.analysisSeconds =
        static_cast<double>(std::clock() - started) / static_cast<double>(CLOCKS_PER_SEC);
    return result;
}

ImportResult Import(const ImportOptions& options) {
    ImportResult result = Analyse(options.audio, options.analysis, options.pick);
    if (!result.error.empty())
        return result;
    if (result.onsets.empty()) {
        result.error = "no onsets found (silent or too quiet?)";
        return result;
    }

    const fs::path outDir = options.outDir.empty() ? options.audio.parent_path() : options.outDir;
    std::error_code ec;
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

    nlohmann::ordered_json onsets = nlohmann::ordered_json::array();
    for (const TrackOnset& o : result.onsets)
        onsets.push_back(
            {{"timestamp", o.timestamp}, {"length", o.length}, {"strength", o.strength}});
    const nlohmann::ordered_json track = {
        {"format", "sprout-onsets"},
        {"version", 1},
        {"audio", AudioReference(options.audio, outDir)},
        {"duration", result.info.Seconds()},
        {"sampleRate", result.info.sampleRate},
        {"channels", result.info.channels},
        {"analysis",
         {{"method", options.analysis.method},
          {"windowSize", options.analysis.windowSize},
          {"hopSize", options.analysis.hopSize},
          {"threshold", options.analysis.threshold},
          {"minGapSeconds", options.pick.minGapSeconds},
          {"maxPerWindow", options.pick.maxPerWindow},
          {"windowSeconds", options.pick.windowSeconds}}},
        {"onsets", onsets},
    };
    const nlohmann::ordered_json entry = {
        {"name", name},
        {"audio", AudioReference(options.audio, outDir)},
        {"onsets", result.trackFile.filename().string()},
        {"price", options.price},
        {"unlockeableByGems", options.unlockeableByGems},
    };

    fs::path trackTemp = result.trackFile;
    trackTemp += ".part";
    fs::path entryTemp = result.entryFile;
    entryTemp += ".part";
    auto cleanUp = [&] {
        fs::remove(trackTemp, ec);
        fs::remove(entryTemp, ec);
    };
    result.error = WriteFile(trackTemp, track.dump(1) + "\n");
    if (result.error.empty())
        result.error = WriteFile(entryTemp, entry.dump(2) + "\n");
    if (result.error.empty()) {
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
