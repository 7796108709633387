// sprout-import: analyses a song and writes its onset track and its catalogue entry.
#include <fcntl.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "Evaluation.h"
#include "Importer.h"
#include "cli/Checks.h"
#include "cli/Tool.h"

namespace {

// libmpg123 reports damaged frames on stderr by itself; the tool's contract is one line of its
// own, so the decoders' chatter goes to /dev/null while a file is read.
class QuietStderr {
public:
    QuietStderr() : _saved(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY);
        if (_saved >= 0 && null >= 0)
            dup2(null, STDERR_FILENO);
        if (null >= 0)
            close(null);
    }
    ~QuietStderr() {
        if (_saved >= 0) {
            dup2(_saved, STDERR_FILENO);
            close(_saved);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int _saved;
};

}  // namespace

int main(int argc, char** argv) {
    const cli::Tool tool("sprout-import");
    return tool.Run([&] {
        CLI::App app{
            "Finds the onsets of a song (WAV, FLAC, OGG, MP3, ...) and writes\n"
            "  OUT/<stem>.onsets.json  the onset track: timestamp, length and strength per onset\n"
            "  OUT/<stem>.song.json    the song's catalogue entry (add it to catalogue.json)\n"
            "Exit code 1 when the audio cannot be used; nothing is written then.",
            "sprout-import"};
        songimport::ImportOptions options;
        app.add_option("AUDIO", options.audio, "The song's audio file");
        app.add_option("--out", options.outDir,
                       "Directory for the two files (default: beside AUDIO)")
            ->check(cli::OutputFolder());
        app.add_option("--name", options.name,
                       "Display name, unique in the catalogue (default: the file's stem)");
        app.add_option("--price", options.price, "Price in gems (default 0)")
            ->check(CLI::Range(0, 1000000000));
        app.add_flag("--gems", options.unlockeableByGems,
                     "While locked, the song is bought with gems (default: unlocked by an ad)");
        app.add_option("--method", options.analysis.method, "aubio onset method")
            ->capture_default_str();
        app.add_option("--threshold", options.analysis.threshold, "aubio peak-picking threshold")
            ->capture_default_str()
            ->check(cli::Finite(0.0, 10.0));
        app.add_option("--min-gap", options.pick.minGapSeconds,
                       "Shortest time between two notes, s")
            ->capture_default_str()
            ->check(cli::Finite(0.05, 5.0));
        app.add_option("--max-per-second", options.pick.maxPerWindow, "Most notes in any second")
            ->capture_default_str()
            ->check(CLI::Range(1, 20));
        bool silent = false;
        app.add_flag("--quiet", silent, "Print nothing on success");
        std::filesystem::path evaluate;
        int repeats = 1;
        app.add_option("--evaluate", evaluate,
                       "Developers: instead of importing, score the analysis against every\n"
                       "<id>.truth.json in DIR (sprout-songgen writes them) and time it");
        app.add_option("--repeat", repeats, "With --evaluate: timing rounds (default 1)")
            ->check(CLI::Range(1, 100));
        if (const auto exitCode = tool.Parse(app, argc, argv)) {
            return *exitCode;
        }
        if (!evaluate.empty()) {
            return songimport::EvaluateFolder(evaluate, repeats, options.analysis, options.pick,
                                              stdout);
        }
        if (options.audio.empty()) {
            return tool.Usage("AUDIO is required");
        }
        if (options.name.find_first_of("\n\r\t") != std::string::npos) {
            return tool.Usage("--name must be one line");
        }

        songimport::ImportResult result;
        {
            const QuietStderr quiet;
            result = songimport::Import(options);
        }
        if (cli::StopRequested()) {
            return cli::kOk;  // Run reports the stop; nothing was written
        }
        if (!result.error.empty()) {
            return tool.BadInput(options.audio.string() + ": " + result.error);
        }
        if (!silent) {
            const double seconds = result.info.Seconds();
            std::printf(
                "%s: %.1f s, %zu onsets (%.2f/s), analysed at %.0fx real time (processor time) "
                "-> %s\n",
                options.audio.filename().c_str(), seconds, result.onsets.size(),
                seconds > 0 ? static_cast<double>(result.onsets.size()) / seconds : 0.0,
                result.analysisSeconds > 0 ? seconds / result.analysisSeconds : 0.0,
                result.trackFile.c_str());
        }
        return cli::kOk;
    });
}
