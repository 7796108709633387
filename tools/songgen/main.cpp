// sprout-songgen: renders the bundled demo songs and the true time of every event in them.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AudioReport.h"
#include "Composer.h"
#include "SongBook.h"
#include "SongWriter.h"
#include "Synth.h"

int main(int argc, char** argv) {
    CLI::App app{
        "Synthesises Sprout's demo songs: DIR/<id>.ogg and DIR/<id>.truth.json per song.\n"
        "The output depends only on the song's fixed seed."};
    std::filesystem::path out;
    std::vector<std::string> only;
    std::string format = "ogg";
    bool list = false;
    int sampleRate = 44100;
    app.add_option("--out", out, "Directory to write into (created if missing)");
    app.add_option("--song", only, "Render only these song ids (repeatable)");
    app.add_option("--format", format, "Audio format: ogg, wav or flac")
        ->check(CLI::IsMember({"ogg", "wav", "flac"}));
    app.add_option("--rate", sampleRate, "Sample rate in Hz")->check(CLI::Range(8000, 96000));
    app.add_flag("--list", list, "Print the song ids and titles, then exit");
    std::vector<std::filesystem::path> report;
    app.add_option("--report", report,
                   "Developers: print levels, clipping, DC, loop seam and spectral balance of\n"
                   "these audio files as decoded, then exit");
    CLI11_PARSE(app, argc, argv);

    const auto& book = songgen::SongBook();
    if (list) {
        for (const auto& recipe : book)
            std::printf("%s\t%s\n", recipe.id.c_str(), recipe.title.c_str());
        return 0;
    }
    if (!report.empty()) {
        songgen::PrintReportHeader(stdout);
        for (const auto& path : report) {
            const std::string error = songgen::ReportAudio(path, stdout);
            if (!error.empty()) {
                std::fprintf(stderr, "sprout-songgen: %s\n", error.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (out.empty()) {
        std::fprintf(stderr, "sprout-songgen: --out DIR is required\n");
        return 1;
    }
    for (const std::string& id : only) {
        bool known = false;
        for (const auto& recipe : book)
            known = known || recipe.id == id;
        if (!known) {
            std::fprintf(stderr, "sprout-songgen: no song with id '%s' (see --list)\n", id.c_str());
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "sprout-songgen: cannot create %s: %s\n", out.c_str(),
                     ec.message().c_str());
        return 1;
    }
    const auto audioFormat = format == "wav"    ? songgen::AudioFormat::Wav
                             : format == "flac" ? songgen::AudioFormat::Flac
                                                : songgen::AudioFormat::Ogg;
    for (const auto& recipe : book) {
        if (!only.empty() && std::find(only.begin(), only.end(), recipe.id) == only.end())
            continue;
        const songgen::Score score = songgen::Compose(recipe, sampleRate);
        const songgen::StereoBuffer audio = songgen::Render(recipe, score);
        const std::string audioName = recipe.id + "." + format;
        std::string error = songgen::WriteAudio(out / audioName, audio, audioFormat);
        if (error.empty())
            error =
                songgen::WriteTruth(out / (recipe.id + ".truth.json"), recipe, score, audioName);
        if (!error.empty()) {
            std::fprintf(stderr, "sprout-songgen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
