/*
 * Measures onset detection against a folder of songs with known onsets, for accuracy and for
 * speed. All truth files are read and checked first; then every round analyses every song, the
 * first round also printing scores per song and in total. Later rounds add only timings, which are
 * summarised at the end. Tables go to the given stream and errors to stderr, and an error or a
 * stop ends the run with 1.
 */
#include "Evaluation.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Importer.h"
#include "OnsetScore.h"
#include "cli/StopSignal.h"

namespace songimport {

namespace {

namespace fs = std::filesystem;

constexpr double kWindowSeconds = 0.05;

struct Truth {
    std::string id;
    fs::path audio;
    std::vector<double> onsets;
    double bpm = 0.0;  // 0 when the file does not say
};

// Returns an empty string or the reason for refusal. On refusal truth may be partly filled, so the
// caller must not use it.
std::string ReadTruth(const fs::path& path, Truth& truth) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return "not a file";
    std::ifstream in(path);
    // With exceptions turned off, a syntax error yields a discarded value, which the next check
    // catches.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return "not valid JSON";
    const auto audio = doc.find("audio");
    const auto onsets = doc.find("onsets");
    if (audio == doc.end() || !audio->is_string() || onsets == doc.end() || !onsets->is_array())
        return "needs \"audio\" and \"onsets\"";
    for (const auto& t : *onsets) {
        if (!t.is_number())
            return "\"onsets\" must be numbers";
        truth.onsets.push_back(t.get<double>());
    }
    if (!std::is_sorted(truth.onsets.begin(), truth.onsets.end()))
        return "\"onsets\" must be ascending";
    const fs::path name = audio->get<std::string>();
    // A relative audio name is taken from the truth file's own folder, not the working directory.
    truth.audio = name.is_absolute() ? name : path.parent_path() / name;
    truth.id = path.filename().string();
    // Strips the 11-character suffix, so song1.truth.json becomes song1. The name must end in it,
    // which the filter in EvaluateFolder ensures; a shorter name would make the subtraction wrap
    // around.
    truth.id.resize(truth.id.size() - std::string(".truth.json").size());
    if (const auto bpm = doc.find("bpm"); bpm != doc.end() && bpm->is_number())
        truth.bpm = bpm->get<double>();
    return {};
}

// A chart holds no note in its lead-in, so the onsets there are not asked for.
std::vector<double> Playable(const std::vector<double>& onsets) {
    std::vector<double> kept;
    for (double t : onsets) {
        if (t >= ChartSettings{}.leadInSeconds)
            kept.push_back(t);
    }
    return kept;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle
// pair: 40 and 44 give 42. The list must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace

// repeats must be at least 1, since the closing report takes the median and range of one speed per
// round.
int EvaluateFolder(const fs::path& dir, int repeats, const AnalysisSettings& analysis,
                   const PickSettings& pick, std::FILE* out) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        // The length test leaves out a file named just .truth.json, which would have an empty id.
        if (name.size() > 11 && name.ends_with(".truth.json"))
            files.push_back(entry.path());
    }
    // If the folder cannot be opened the loop runs zero times, so the error must be tested before
    // the empty list, or it would be reported as a folder without truth files.
    if (ec) {
        std::fprintf(stderr, "sprout-import: cannot read the folder %s: %s\n", dir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    if (files.empty()) {
        std::fprintf(stderr,
                     "sprout-import: %s holds no <id>.truth.json files (sprout-songgen --out %s "
                     "writes them)\n",
                     dir.c_str(), dir.c_str());
        return 1;
    }
    // Directory order is unspecified; sorting gives the same row order on every run.
    std::sort(files.begin(), files.end());
    std::vector<Truth> songs(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Reading every truth file up front lets a bad one end the run before time is spent on
        // audio.
        const std::string error = ReadTruth(files[i], songs[i]);
        if (!error.empty()) {
            std::fprintf(stderr, "sprout-import: %s: %s\n", files[i].c_str(), error.c_str());
            return 1;
        }
    }

    std::fprintf(out, "%-20s %5s %6s %5s %6s %6s %6s %6s %6s %7s %8s\n", "song", "bpm", "secs",
                 "true", "cands", "found", "per_s", "prec", "recall", "F", "offset");
    OnsetScore total;
    std::vector<double> wallSpeeds;
    std::vector<double> cpuSpeeds;
    for (int rep = 0; rep < repeats; ++rep) {
        double audioSeconds = 0.0;
        double wallSeconds = 0.0;
        double cpuSeconds = 0.0;
        for (const Truth& song : songs) {
            const auto started = std::chrono::steady_clock::now();
            const ImportResult result = Analyse(song.audio, analysis, pick);
            wallSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            // Tested before result.error, so a stop that also left an error text is not printed as
            // a failure of the song.
            if (cli::StopRequested())
                return 1;  // the caller reports the stop
            if (!result.error.empty()) {
                std::fprintf(stderr, "sprout-import: %s: %s\n", song.audio.c_str(),
                             result.error.c_str());
                return 1;
            }
            audioSeconds += result.info.Seconds();
            cpuSeconds += result.analysisSeconds;
            if (rep > 0)
                continue;  // the analysis is deterministic; later rounds only time it
            std::vector<double> found;
            for (const TrackOnset& o : result.onsets)
                found.push_back(o.timestamp);
            // Only the truth is trimmed to the playable part; the found notes are scored as they
            // come.
            const OnsetScore s = ScoreOnsets(Playable(song.onsets), found, kWindowSeconds);
            // Counts are summed rather than ratios averaged, so long songs weigh more: 90 of 100
            // and 1 of 10 found give a recall of 91/110 = 0.83, not 0.5.
            total.matched += s.matched;
            total.falseAlarms += s.falseAlarms;
            total.missed += s.missed;
            const double seconds = result.info.Seconds();
            std::fprintf(out, "%-20s %5.0f %6.1f %5zu %6zu %6zu %6.2f %6.3f %6.3f %7.4f %+6.1fms\n",
                         song.id.c_str(), song.bpm, seconds, Playable(song.onsets).size(),
                         result.candidates, found.size(),
                         seconds > 0.0 ? static_cast<double>(found.size()) / seconds : 0.0,
                         s.Precision(), s.Recall(), s.FMeasure(), 1000.0 * s.meanOffsetSeconds);
        }
        if (rep == 0) {
            // Matched plus missed is the number of true onsets, and matched plus false alarms the
            // number found, so both totals fit the columns above them.
            std::fprintf(out, "%-20s %5s %6s %5d %6s %6d %6s %6.3f %6.3f %7.4f\n", "all", "", "",
                         total.matched + total.missed, "", total.matched + total.falseAlarms, "",
                         total.Precision(), total.Recall(), total.FMeasure());
        }
        // Speed is seconds of audio per second of work over the whole round: 300 s analysed in 2 s
        // is 150x. A zero time gives 0 instead of a division by zero.
        wallSpeeds.push_back(wallSeconds > 0.0 ? audioSeconds / wallSeconds : 0.0);
        cpuSpeeds.push_back(cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0);
    }
    auto report = [&](const char* what, const std::vector<double>& speeds) {
        // The results are iterators into speeds, hence the dereference when printing.
        const auto [low, high] = std::minmax_element(speeds.begin(), speeds.end());
        std::fprintf(out, "speed (%s): median %.0fx real time, range %.0f-%.0fx over %d rounds\n",
                     what, Median(speeds), *low, *high, repeats);
    };
    report("wall clock", wallSpeeds);
    report("processor time", cpuSpeeds);
    return 0;
}

}  // namespace songimport
