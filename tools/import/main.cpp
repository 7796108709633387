// sprout-import: analyses a song and writes its onset track and its catalogue entry.
#include <fcntl.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>

#include "Evaluation.h"
#include "Importer.h"
#include "cli/Checks.h"
#include "cli/Tool.h"
#include "platform/DataDirectory.h"

namespace {

// libmpg123 reports damaged frames on stderr by itself; the tool's contract is one line of its
// own, so the decoders' chatter goes to /dev/null while a file is read.
class QuietStderr {
public:
    // Works on the file descriptor, so it also silences C libraries that write to stderr
    // themselves, and it holds for the whole process. If either call fails, stderr stays as it
    // was.
    QuietStderr() : _saved(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY);
        if (_saved >= 0 && null >= 0)
            dup2(null, STDERR_FILENO);
        // After dup2 the stderr descriptor keeps /dev/null open by itself.
        if (null >= 0)
            close(null);
    }
    ~QuietStderr() {
        if (_saved >= 0) {
            dup2(_saved, STDERR_FILENO);
            close(_saved);
        }
    }
    // A copy would restore and close the same saved descriptor twice.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    // Duplicate of the original stderr, negative when dup failed; there is then nothing to
    // restore.
    int _saved;
};

}  // namespace

// The work is a lambda whose every way out returns an exit code. Its order matters: parse, branch
// off to the evaluation, check what the parser does not, choose the output folder, import, report.
int main(int argc, char** argv) {
    const cli::Tool tool("sprout-import");
    return tool.Run([&] {
        CLI::App app{
            "Makes a chart from a song (WAV, FLAC, OGG, MP3, ...): its attacks on the beat, and\n"
            "beat notes where the music plays without attacks. Without --out the song joins the\n"
            "player's library (DATA/songs: the audio, its chart and its entry), which the game\n"
            "lists after its own songs. With --out DIR it writes\n"
            "  DIR/<stem>.onsets.json  the onset track: timestamp, length and strength per onset\n"
            "  DIR/<stem>.song.json    the song's catalogue entry (add it to catalogue.json)\n"
            "Exit code 1 when the audio cannot be used; nothing is written then.",
            "sprout-import"};
        songimport::ImportOptions options;
        app.add_option("AUDIO", options.audio, "The song's audio file");
        // Left empty, this selects the library further down, which also turns on copying the
        // audio.
        app.add_option("--out", options.outDir,
                       "Directory for the two files (default: the library, DATA/songs)")
            ->check(cli::OutputFolder());
        std::string dataDir;
        app.add_option("--data-dir", dataDir,
                       "The player's data directory (default: $SPROUT_DATA_DIR, else\n"
                       "$XDG_DATA_HOME/sprout, else ~/.local/share/sprout)");
        app.add_option("--name", options.name,
                       "Display name, unique in the catalogue (default: the file's stem)");
        app.add_option("--price", options.price, "Price in gems (default 0)")
            ->check(CLI::Range(0, 1000000000));
        app.add_flag("--gems", options.unlockeableByGems,
                     "While locked, the song is bought with gems (default: unlocked by an ad)");
        // capture_default_str records the value the variable holds at this moment for the help
        // text, so the defaults have to be in place before the option is added.
        app.add_option("--method", options.analysis.method, "aubio onset method")
            ->capture_default_str()
            ->check(CLI::IsMember(songimport::OnsetMethods()));
        app.add_option("--threshold", options.analysis.threshold, "aubio peak-picking threshold")
            ->capture_default_str()
            ->check(cli::Finite(0.0, 10.0));
        app.add_option("--min-gap", options.pick.minGapSeconds,
                       "Shortest time between two notes, s")
            ->capture_default_str()
            ->check(cli::Finite(0.05, 5.0));
        app.add_option("--max-per-second", options.pick.maxPerSecond,
                       "Most notes per second on average over any 4 s (at speed 1)")
            ->capture_default_str()
            ->check(cli::Finite(0.5, 10.0));
        bool silent = false;
        app.add_flag("--quiet", silent, "Print nothing on success");
        std::filesystem::path evaluate;
        int repeats = 1;
        app.add_option("--evaluate", evaluate,
                       "Developers: instead of importing, score the analysis against every\n"
                       "<id>.truth.json in DIR (sprout-songgen writes them) and time it");
        app.add_option("--repeat", repeats, "With --evaluate: timing rounds (default 1)")
            ->check(CLI::Range(1, 100));
        // A value here means the run ends now with that exit code; an empty optional means carry
        // on.
        if (const auto exitCode = tool.Parse(app, argc, argv)) {
            return *exitCode;
        }
        // Comes before the check for AUDIO because an evaluation needs none, which is also why the
        // option is not marked as required to the parser.
        if (!evaluate.empty()) {
            return songimport::EvaluateFolder(evaluate, repeats, options.analysis, options.pick,
                                              stdout);
        }
        if (options.audio.empty()) {
            return tool.Usage("AUDIO is required");
        }
        // An empty name passes, and Import then uses the file's stem.
        if (options.name.find_first_of("\n\r\t") != std::string::npos) {
            return tool.Usage("--name must be one line");
        }

        // Only a library import copies the audio. With --out the entry refers to the file where it
        // lies.
        if (options.outDir.empty()) {
            const auto data = platform::DataDirectory::Resolve(
                dataDir.empty() ? std::nullopt : std::optional<std::string>(dataDir));
            if (!data) {
                return tool.Usage(
                    "no data directory for the library (set HOME or SPROUT_DATA_DIR, or give "
                    "--out DIR)");
            }
            options.outDir = std::filesystem::path(*data) / "songs";
            options.copyAudio = true;
        }

        songimport::ImportResult result;
        {
            // The inner block restores stderr as soon as the import returns; the error and warning
            // lines below would otherwise vanish too.
            const QuietStderr quiet;
            result = songimport::Import(options);
        }
        // Has to come before the error test: a stop during the analysis also fills result.error,
        // which would then be reported as bad input.
        if (cli::StopRequested()) {
            return cli::kOk;  // Run reports the stop; nothing was written
        }
        if (!result.error.empty()) {
            return tool.BadInput(options.audio.string() + ": " + result.error);
        }
        // Printed even with --quiet, which only drops the success line.
        for (const std::string& warning : result.warnings) {
            std::fprintf(stderr, "sprout-import: warning: %s: %s\n", options.audio.string().c_str(),
                         warning.c_str());
        }
        if (!silent) {
            // The ratios below are guarded against a zero length, note count or processor time.
            // For 180 s with 360 notes, 324 of them on the grid, and 3.6 s of processor time, the
            // line shows 2.00/s, 90% and 50x.
            const double seconds = result.info.Seconds();
            const auto notes = static_cast<double>(result.onsets.size());
            std::printf(
                "%s: %.1f s, %.0f bpm, %zu notes (%.2f/s, %.0f%% on the %s grid, %zu on "
                "the beat where nothing stood out), analysed at %.0fx real time (processor time) "
                "-> %s\n",
                options.audio.filename().c_str(), seconds, result.bpm, result.onsets.size(),
                seconds > 0 ? notes / seconds : 0.0,
                notes > 0 ? 100.0 * static_cast<double>(result.onGrid) / notes : 0.0,
                result.triplets ? "triplet" : "half-beat", result.filled,
                result.analysisSeconds > 0 ? seconds / result.analysisSeconds : 0.0,
                result.entryFile.c_str());
        }
        return cli::kOk;
    });
}
