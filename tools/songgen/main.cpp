// sprout-songgen: renders the bundled demo songs and the true time of every event in them.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AudioReport.h"
#include "Composer.h"
#include "SongBook.h"
#include "SongWriter.h"
#include "Synth.h"
#include "cli/Checks.h"
#include "cli/Tool.h"

// All work happens in the lambda given to tool.Run, and each path through it returns an exit code.
// Listing and reporting come first and return early; rendering starts only after the output folder
// and the song ids have been checked.
int main(int argc, char** argv) {
    const cli::Tool tool("sprout-songgen");
    return tool.Run([&] {
        CLI::App app{
            "Synthesises Sprout's demo songs: DIR/<id>.ogg and DIR/<id>.truth.json per song.\n"
            "The output depends only on the song's fixed seed."};
        std::filesystem::path out;
        std::vector<std::string> only;
        std::string format = "ogg";
        bool list = false;
        int sampleRate = 44100;
        app.add_option("--out", out, "Directory to write into (created if missing)")
            ->check(cli::OutputFolder());
        app.add_option("--song", only, "Render only these song ids (repeatable)");
        // The chosen word also becomes the audio file's extension, so a new format has to be added
        // here and in the mapping to AudioFormat further down.
        app.add_option("--format", format, "Audio format: ogg, wav or flac")
            ->check(CLI::IsMember({"ogg", "wav", "flac"}));
        app.add_option("--rate", sampleRate, "Sample rate in Hz")->check(CLI::Range(8000, 96000));
        app.add_flag("--list", list, "Print the song ids and titles, then exit");
        std::vector<std::filesystem::path> report;
        app.add_option("--report", report,
                       "Developers: print levels, clipping, DC, loop seam and spectral balance "
                       "of\nthese audio files as decoded, then exit");
        // A value means the run ends here with that exit code; an empty result means the options
        // are ready to use.
        if (const auto exitCode = tool.Parse(app, argc, argv)) {
            return *exitCode;
        }

        const auto& book = songgen::SongBook();
        if (list) {
            for (const auto& recipe : book)
                std::printf("%s\t%s\n", recipe.id.c_str(), recipe.title.c_str());
            return cli::kOk;
        }
        if (!report.empty()) {
            // Every file first, so a wrong one is a message rather than half a table.
            for (const auto& path : report) {
                if (const auto problem = cli::UnreadableFile(path.string()))
                    return tool.BadInput(*problem);
            }
            songgen::PrintReportHeader(stdout);
            for (const auto& path : report) {
                const std::string error = songgen::ReportAudio(path, stdout);
                if (!error.empty())
                    return tool.BadInput(error);
            }
            return cli::kOk;
        }
        // Checked here and not declared as required to the parser, because --list and --report
        // work without a folder.
        if (out.empty()) {
            return tool.Usage("--out DIR is required");
        }
        // Every id is checked before the folder is created, so a mistyped one leaves nothing
        // behind and no song is rendered first.
        for (const std::string& id : only) {
            bool known = false;
            for (const auto& recipe : book)
                known = known || recipe.id == id;
            if (!known)
                return tool.Fail(cli::kUsage, "no song with id '" + id + "' (see --list)");
        }
        std::error_code ec;
        // An existing folder is not an error, so repeated runs can write to the same place.
        std::filesystem::create_directories(out, ec);
        if (ec) {
            return tool.BadInput("cannot create " + out.string() + ": " + ec.message());
        }
        // Anything other than wav or flac falls through to Ogg, which is sound only because the
        // parser admits just three words.
        const auto audioFormat = format == "wav"    ? songgen::AudioFormat::Wav
                                 : format == "flac" ? songgen::AudioFormat::Flac
                                                    : songgen::AudioFormat::Ogg;
        // Walks the book and not the --song list, so songs come out in book order and an id given
        // twice is rendered once.
        for (const auto& recipe : book) {
            if (!only.empty() && std::find(only.begin(), only.end(), recipe.id) == only.end())
                continue;
            if (cli::StopRequested())
                return cli::kOk;  // Run reports the stop; every song written is whole
            const songgen::Score score = songgen::Compose(recipe, sampleRate);
            const songgen::StereoBuffer audio = songgen::Render(recipe, score);
            const std::string audioName = recipe.id + "." + format;
            std::string error = songgen::WriteAudio(out / audioName, audio, audioFormat);
            // The truth file is written only after the audio has succeeded, and it records the
            // audio's bare file name, without the folder.
            if (error.empty())
                error = songgen::WriteTruth(out / (recipe.id + ".truth.json"), recipe, score,
                                            audioName);
            // This test must precede the error test. A stop makes WriteAudio return "stopped",
            // which would otherwise be reported as bad input. Render may also have returned a
            // partial mix, which WriteAudio discards on seeing the same request.
            if (cli::StopRequested())
                return cli::kOk;  // Run reports the stop; the unfinished file was removed
            if (!error.empty())
                return tool.BadInput(error);
        }
        return cli::kOk;
    });
}
