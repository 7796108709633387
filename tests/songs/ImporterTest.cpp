// sprout-import on small made-up files: every format libsndfile reads here, and the failures.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "Importer.h"
#include "OnsetScore.h"
#include "SongsTestPaths.h"

namespace {

namespace fs = std::filesystem;
using songs_test::TempDir;

constexpr int kRate = 44100;

// Woodblock-like clicks (a decaying 1.2 kHz tone with a noise edge) at the given times.
std::vector<float> Clicks(const std::vector<double>& times, double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * kRate), 0.0f);
    std::uint32_t noise = 12345;
    for (double t : times) {
        const auto start = static_cast<std::size_t>(t * kRate);
        for (std::size_t i = 0;
             i < static_cast<std::size_t>(0.12 * kRate) && start + i < samples.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double s = static_cast<double>(i) / kRate;
            const double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
            samples[start + i] += static_cast<float>(
                (0.6 * std::sin(2.0 * M_PI * 1200.0 * s) + 0.3 * white * std::exp(-s / 0.004)) *
                std::exp(-s / 0.03));
        }
    }
    return samples;
}

std::string WriteMono(const fs::path& path, int format, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return sf_strerror(nullptr);
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return {};
}

std::vector<double> KnownClicks() {
    std::vector<double> times;
    for (int i = 0; i < 16; ++i)
        times.push_back(0.25 + 0.5 * i + (i % 3) * 0.07);
    return times;
}

struct FormatCase {
    const char* extension;
    int format;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.extension;
}

class ImportFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(ImportFormat, DecodesAndFindsTheClicks) {
    TempDir dir("import-format");
    const fs::path audio = dir.Path() / (std::string("clicks.") + GetParam().extension);
    const std::vector<double> known = KnownClicks();
    ASSERT_EQ(WriteMono(audio, GetParam().format, Clicks(known, 9.0)), "");

    songimport::ImportOptions options;
    options.audio = audio;
    options.name = "Clicks";
    options.price = 250;
    options.unlockeableByGems = true;
    const songimport::ImportResult result = songimport::Import(options);
    ASSERT_EQ(result.error, "");
    EXPECT_NEAR(result.info.Seconds(), 9.0, 0.1);

    std::vector<double> found;
    for (const auto& onset : result.onsets)
        found.push_back(onset.timestamp);
    EXPECT_GE(songimport::ScoreOnsets(known, found, 0.05).FMeasure(), 0.95);

    const auto entry = songs_test::ReadJson(dir.Path() / "clicks.song.json");
    EXPECT_EQ(entry["name"], "Clicks");
    EXPECT_EQ(entry["audio"], audio.filename().string());
    EXPECT_EQ(entry["onsets"], "clicks.onsets.json");
    EXPECT_EQ(entry["price"], 250);
    EXPECT_EQ(entry["unlockeableByGems"], true);
    const auto track = songs_test::ReadJson(dir.Path() / "clicks.onsets.json");
    EXPECT_EQ(track["onsets"].size(), result.onsets.size());
}

INSTANTIATE_TEST_SUITE_P(Formats, ImportFormat,
                         testing::Values(FormatCase{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                         FormatCase{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                         FormatCase{"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                                         FormatCase{"mp3",
                                                    SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}),
                         [](const auto& info) { return std::string(info.param.extension); });

TEST(Import, EntryPointsAtAudioOutsideTheOutputFolder) {
    TempDir dir("import-paths");
    fs::create_directories(dir.Path() / "music");
    const fs::path audio = dir.Path() / "music" / "beat.wav";
    ASSERT_EQ(WriteMono(audio, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Clicks(KnownClicks(), 9.0)), "");
    songimport::ImportOptions options;
    options.audio = audio;
    options.outDir = dir.Path() / "catalogue";
    ASSERT_EQ(songimport::Import(options).error, "");
    const auto entry = songs_test::ReadJson(dir.Path() / "catalogue" / "beat.song.json");
    EXPECT_EQ(entry["name"], "beat");
    EXPECT_EQ(entry["audio"], (fs::weakly_canonical(audio)).generic_string());
}

std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    return names;
}

// What a bad input does at the command line: one line on stderr, exit code 1, no file.
struct BadInput {
    const char* label;
    const char* fileName;  // created from `bytes` unless null bytes
    std::vector<unsigned char> bytes;
    bool create = true;
};

void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.label;
}

class ImportRejects : public testing::TestWithParam<BadInput> {};

TEST_P(ImportRejects, WithOneLineAndExitCodeOneWritingNothing) {
    TempDir dir("import-bad");
    const fs::path out = dir.Path() / "out";
    fs::create_directories(out);
    const fs::path audio = dir.Path() / GetParam().fileName;
    if (GetParam().create) {
        std::ofstream file(audio, std::ios::binary);
        file.write(reinterpret_cast<const char*>(GetParam().bytes.data()),
                   static_cast<std::streamsize>(GetParam().bytes.size()));
    }
    const fs::path errors = dir.Path() / "stderr.txt";
    const std::string command = songs_test::ImportTool().string() + " '" + audio.string() +
                                "' --out '" + out.string() + "' 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(errors);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("sprout-import: "), std::string::npos) << lines[0];
    EXPECT_TRUE(FilesIn(out).empty());
}

std::vector<unsigned char> SilentWav() {
    TempDir dir("silent");
    const fs::path path = dir.Path() / "s.wav";
    WriteMono(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, std::vector<float>(kRate * 2, 0.0f));
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> TruncatedWav() {
    std::vector<unsigned char> wav = SilentWav();
    wav.resize(30);
    return wav;
}

INSTANTIATE_TEST_SUITE_P(BadFiles, ImportRejects,
                         testing::Values(BadInput{"missing", "missing.wav", {}, false},
                                         BadInput{
                                             "text", "notes.mp3", {'h', 'e', 'l', 'l', 'o', '\n'}},
                                         BadInput{"empty", "empty.ogg", {}},
                                         BadInput{"truncated", "cut.wav", TruncatedWav()},
                                         BadInput{"silent", "silent.wav", SilentWav()}),
                         [](const auto& info) { return std::string(info.param.label); });

std::vector<std::string> Lines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The developer's evaluation: a truth file beside its audio is scored, a broken one is refused.
TEST(ImportEvaluate, ScoresEachTruthFileAndRefusesABrokenOne) {
    TempDir dir("import-evaluate");
    const std::vector<double> known = KnownClicks();
    ASSERT_EQ(
        WriteMono(dir.Path() / "clicks.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, Clicks(known, 9.0)),
        "");
    std::ofstream(dir.Path() / "clicks.truth.json")
        << nlohmann::json{{"audio", "clicks.wav"}, {"onsets", known}}.dump();
    const fs::path out = dir.Path() / "stdout.txt";
    const std::string command = songs_test::ImportTool().string() + " --evaluate '" +
                                dir.Path().string() + "' --repeat 2 >'" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::string> lines = Lines(out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1].rfind("clicks ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" 1.0000 "), std::string::npos) << lines[1];
    EXPECT_NE(lines.back().find("over 2 rounds"), std::string::npos) << lines.back();
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        written.push_back(e.path().filename().string());
    EXPECT_EQ(written.size(), 3u);  // no onset track or entry beside the audio

    std::ofstream(dir.Path() / "clicks.truth.json")
        << nlohmann::json{{"audio", "clicks.wav"}, {"onsets", {2.0, 1.0}}}.dump();
    const fs::path errors = dir.Path() / "stderr.txt";
    const int status =
        std::system((songs_test::ImportTool().string() + " --evaluate '" + dir.Path().string() +
                     "' >/dev/null 2>'" + errors.string() + "'")
                        .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    ASSERT_EQ(Lines(errors).size(), 1u);
    EXPECT_NE(Lines(errors)[0].find("ascending"), std::string::npos) << Lines(errors)[0];
}

}  // namespace
