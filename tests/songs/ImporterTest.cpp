// sprout-import on small made-up files: every format libsndfile reads here, and the failures.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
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
using songs_test::ContentDir;
using songs_test::TempDir;

// Clicks and WriteMono both default to this rate. Passing another rate to just one of them would
// stretch or squeeze the click times in the file.
constexpr int kRate = 44100;

// Woodblock-like clicks (a decaying 1.2 kHz tone with a noise edge) at the given times, each
// with its level (1 when the list is short).
std::vector<float> Clicks(const std::vector<double>& times, double seconds, int rate = kRate,
                          const std::vector<float>& levels = {}) {
    // Times are in seconds and become sample indexes by multiplying with the rate. The length is
    // fixed by the seconds argument, so a click that runs past the end is cut by the loop's second
    // condition.
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate), 0.0f);
    // A fixed seed makes the samples the same on each run. The state carries on from one click to
    // the next, so their noise differs.
    std::uint32_t noise = 12345;
    for (std::size_t k = 0; k < times.size(); ++k) {
        const auto start = static_cast<std::size_t>(times[k] * rate);
        const double level = k < levels.size() ? levels[k] : 1.0;
        for (std::size_t i = 0;
             i < static_cast<std::size_t>(0.12 * rate) && start + i < samples.size(); ++i) {
            // Unsigned arithmetic wraps modulo 2^32, which this generator relies on.
            noise = noise * 1664525u + 1013904223u;
            const double s = static_cast<double>(i) / rate;
            // The shift leaves 24 bits, 0 to 16777215. Dividing by 2^23 and subtracting one maps
            // them to -1 up to just below 1.
            const double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
            // Adding rather than assigning lets clicks closer than 0.12 s overlap. The noise fades
            // within a few milliseconds and marks the attack, while the tone rings longer: at 0.12
            // s its envelope is exp(-4), about 0.018, so stopping there leaves no audible second
            // edge.
            samples[start + i] += static_cast<float>(
                level *
                (0.6 * std::sin(2.0 * M_PI * 1200.0 * s) + 0.3 * white * std::exp(-s / 0.004)) *
                std::exp(-s / 0.03));
        }
    }
    return samples;
}

std::string WriteMono(const fs::path& path, int format, const std::vector<float>& samples,
                      int rate = kRate) {
    // Returns an empty string once the file is written, or libsndfile's message when it cannot be
    // opened, so a failed assertion in the caller shows the reason.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    // A failed open yields no handle, so the message is asked for with a null one, which gives the
    // library's last open error.
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return sf_strerror(nullptr);
    // The count is in frames, which equals the number of samples because there is one channel.
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return {};
}

// Sixteen times on a half-second step, pushed off it by 0, 0.07 or 0.14 s in turn: 0.25, 0.82,
// 1.39, then 1.75. The gaps are therefore 0.57, 0.57 and 0.36 s, and the last click, at 7.75, fits
// well inside the 9 s files made from them.
std::vector<double> KnownClicks() {
    std::vector<double> times;
    for (int i = 0; i < 16; ++i)
        times.push_back(0.25 + 0.5 * i + (i % 3) * 0.07);
    return times;
}

// A chart has no note in its first second.
std::vector<double> AfterLeadIn(const std::vector<double>& times) {
    // Expected times must be filtered like this before scoring, or the early ones would count as
    // misses. The limit comes from the default settings and a time exactly on it is kept. With a
    // lead-in of one second, KnownClicks loses 0.25 and 0.82 and keeps 14 times.
    std::vector<double> kept;
    for (double t : times) {
        if (t >= songimport::ChartSettings{}.leadInSeconds)
            kept.push_back(t);
    }
    return kept;
}

// The extension serves as both file suffix and test name, so it has no dot and must be unique
// within a suite. The format is libsndfile's container and encoding flags combined.
struct FormatCase {
    const char* extension;
    int format;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.extension;
}

class ImportFormat : public testing::TestWithParam<FormatCase> {};

// Takes one song through the whole import: write clicks, import, score the notes in memory, then
// read both JSON files back. No output folder is set, so the files are looked for beside the
// audio.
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
    // The tolerance leaves room for lossy formats, whose encoders can add padding at the ends.
    EXPECT_NEAR(result.info.Seconds(), 9.0, 0.1);

    std::vector<double> found;
    for (const auto& onset : result.onsets)
        found.push_back(onset.timestamp);
    // With 14 expected clicks, one miss gives 26/27 = 0.963 and one extra note gives 28/29 =
    // 0.966, which pass. Two misses give 24/26 = 0.923 and fail.
    EXPECT_GE(songimport::ScoreOnsets(AfterLeadIn(known), found, 0.05).FMeasure(), 0.95);

    const auto entry = songs_test::ReadJson(dir.Path() / "clicks.song.json");
    EXPECT_EQ(entry["name"], "Clicks");
    // The audio lies in the same folder as the entry, so it is stored as a bare file name.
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
    // The catalogue folder is left uncreated, so the import has to make it.
    fs::create_directories(dir.Path() / "music");
    const fs::path audio = dir.Path() / "music" / "beat.wav";
    ASSERT_EQ(WriteMono(audio, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Clicks(KnownClicks(), 9.0)), "");
    songimport::ImportOptions options;
    options.audio = audio;
    options.outDir = dir.Path() / "catalogue";
    ASSERT_EQ(songimport::Import(options).error, "");
    const auto entry = songs_test::ReadJson(dir.Path() / "catalogue" / "beat.song.json");
    // No name was given in the options, so the entry takes the file's stem.
    EXPECT_EQ(entry["name"], "beat");
    // Audio outside the entry's folder is stored by its full path. The expected path is
    // canonicalised too, since the temporary folder may be reached through a symlink.
    EXPECT_EQ(entry["audio"], (fs::weakly_canonical(audio)).generic_string());
}

// Directory iteration has no defined order, so callers that compare several names must sort them
// first. A folder that does not exist makes the iterator throw.
std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    return names;
}

// What a bad input does at the command line: one line on stderr, exit code 1, no file.
struct BadInput {
    // Becomes the test's name, where gtest accepts letters, digits and underscores, hence
    // few_attacks rather than a phrase with spaces.
    const char* label;
    const char* fileName;  // created from `bytes` unless null bytes
    std::vector<unsigned char> bytes;
    // Separates a path with no file behind it from a file of zero bytes, since both cases have an
    // empty byte list.
    bool create = true;
    const char* says = "";  // part of the message
};

void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.label;
}

class ImportRejects : public testing::TestWithParam<BadInput> {};

TEST_P(ImportRejects, WithOneLineAndExitCodeOneWritingNothing) {
    TempDir dir("import-bad");
    const fs::path out = dir.Path() / "out";
    // Made in advance so that listing it at the end works even though the tool is expected to
    // write nothing.
    fs::create_directories(out);
    const fs::path audio = dir.Path() / GetParam().fileName;
    if (GetParam().create) {
        std::ofstream file(audio, std::ios::binary);
        file.write(reinterpret_cast<const char*>(GetParam().bytes.data()),
                   static_cast<std::streamsize>(GetParam().bytes.size()));
    }
    const fs::path errors = dir.Path() / "stderr.txt";
    // The single quotes keep spaces in the paths from splitting the shell's arguments. Standard
    // error goes to a file outside the output folder, so it does not count as something the import
    // wrote.
    const std::string command = songs_test::ImportTool().string() + " '" + audio.string() +
                                "' --out '" + out.string() + "' 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, so it has to be decoded. If the tool
    // dies from a signal, the shell reports a code above 128, which the comparison with 1 rejects.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(errors);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Stops the test here on a mismatch, because the checks below index the first line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("sprout-import: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(GetParam().says), std::string::npos) << lines[0];
    EXPECT_TRUE(FilesIn(out).empty());
}

// libsndfile writes to a path here, so the samples go through a temporary file to become the bytes
// that a BadInput carries.
std::vector<unsigned char> WavBytes(const std::vector<float>& samples) {
    TempDir dir("wav-bytes");
    const fs::path path = dir.Path() / "s.wav";
    WriteMono(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, samples);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> SilentWav() {
    return WavBytes(std::vector<float>(kRate * 2, 0.0f));
}

// Six clear clicks in twelve seconds: audio, but too little to play.
std::vector<unsigned char> FewClicksWav() {
    // All six lie after the lead-in and are well spaced, so the refusal is expected to count
    // exactly 6 notes.
    return WavBytes(Clicks({1.5, 3.0, 4.5, 6.0, 7.5, 9.0}, 12.0));
}

std::vector<unsigned char> TruncatedWav() {
    std::vector<unsigned char> wav = SilentWav();
    // A plain PCM WAV header takes 44 bytes, so 30 bytes end inside it, before any sample.
    wav.resize(30);
    return wav;
}

// The first four cases are not readable audio and the last two are. Those two are refused for
// having too few notes, so they also pin the count in the message.
INSTANTIATE_TEST_SUITE_P(BadFiles, ImportRejects,
                         testing::Values(BadInput{"missing", "missing.wav", {}, false},
                                         BadInput{
                                             "text", "notes.mp3", {'h', 'e', 'l', 'l', 'o', '\n'}},
                                         BadInput{"empty", "empty.ogg", {}},
                                         BadInput{"truncated", "cut.wav", TruncatedWav()},
                                         BadInput{"silent", "silent.wav", SilentWav(), true,
                                                  "no clear attacks: found 0 playable notes"},
                                         BadInput{"few_attacks", "few.wav", FewClicksWav(), true,
                                                  "no clear attacks: found 6 playable notes"}),
                         [](const auto& info) { return std::string(info.param.label); });

// A file that cannot be opened gives an empty list, so callers check the size before indexing.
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
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the tool reads it.
    std::ofstream(dir.Path() / "clicks.truth.json")
        << nlohmann::json{{"audio", "clicks.wav"}, {"onsets", known}}.dump();
    const fs::path out = dir.Path() / "stdout.txt";
    const std::string command = songs_test::ImportTool().string() + " --evaluate '" +
                                dir.Path().string() + "' --repeat 2 >'" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::string> lines = Lines(out);
    ASSERT_GE(lines.size(), 4u);
    // The row for the song is the second line of output and begins with the audio's stem. Finding
    // the name at position 0 makes this a prefix test.
    EXPECT_EQ(lines[1].rfind("clicks ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" 1.0000 "), std::string::npos) << lines[1];
    EXPECT_NE(lines.back().find("over 2 rounds"), std::string::npos) << lines.back();
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        written.push_back(e.path().filename().string());
    // The three are clicks.wav, clicks.truth.json and the stdout.txt that the shell redirect made
    // in the same folder.
    EXPECT_EQ(written.size(), 3u);  // no onset track or entry beside the audio

    // Opening the same name truncates it, so the audio stays valid and just the truth changes. 2.0
    // before 1.0 breaks the required order.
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

std::vector<double> NoteTimes(const songimport::ImportResult& result) {
    std::vector<double> times;
    for (const auto& onset : result.onsets)
        times.push_back(onset.timestamp);
    return times;
}

// A demo song decoded: its mono samples and rate.
std::vector<float> DecodeMono(const fs::path& path, int& rate) {
    // Must be zeroed before opening for reading, as libsndfile expects the format field to be 0
    // then. On failure the result is empty and the rate keeps its old value, so callers check for
    // samples before using it.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    // The buffer is sized from the header's frame count, but fewer frames may decode. The mono
    // result takes the number actually read, so no silent tail is added.
    const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    std::vector<float> mono(static_cast<std::size_t>(got));
    // Channels are averaged, not summed, so two channels at 1.0 give 1.0 rather than 2.0.
    for (std::size_t i = 0; i < mono.size(); ++i) {
        for (int c = 0; c < info.channels; ++c)
            mono[i] += interleaved[i * static_cast<std::size_t>(info.channels) +
                                   static_cast<std::size_t>(c)] /
                       static_cast<float>(info.channels);
    }
    rate = info.samplerate;
    return mono;
}

// The chart comes from the music, not from how it was stored: the same song much quieter, at
// other rates (rendered by songgen) and after leading silence gives the same notes (moved by the
// silence).
TEST(ImportAnalysis, TheChartDoesNotDependOnLevelRateOrLeadingSilence) {
    TempDir dir("import-uniform");
    const std::string id = "first_sprout";
    // Analyses without writing a chart or entry. Its notes are the yardstick for the variants
    // below, and the minimum of 50 keeps the scores from resting on a handful of notes.
    const auto reference = songimport::Analyse(ContentDir() / (id + ".ogg"), {}, {});
    ASSERT_EQ(reference.error, "");
    ASSERT_GE(reference.onsets.size(), 50u);
    int rate = 0;
    const std::vector<float> song = DecodeMono(ContentDir() / (id + ".ogg"), rate);
    ASSERT_FALSE(song.empty());

    // leadSeconds is the silence put before the song. It is taken off the found notes before they
    // are compared.
    struct Variant {
        std::string label;
        fs::path audio;
        double leadSeconds = 0.0;
    };
    std::vector<Variant> variants;
    std::vector<float> quiet = song;
    for (float& x : quiet)
        x *= 0.03f;  // 30 dB down
    // Float samples keep their precision at this level. In 16 bits, full scale times 0.03 would
    // leave only about 983 steps on each side of zero.
    ASSERT_EQ(WriteMono(dir.Path() / "quiet.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, quiet, rate),
              "");
    variants.push_back({"30 dB quieter", dir.Path() / "quiet.wav"});
    std::vector<float> late(static_cast<std::size_t>(3 * rate), 0.0f);
    late.insert(late.end(), song.begin(), song.end());
    ASSERT_EQ(WriteMono(dir.Path() / "late.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, late, rate), "");
    variants.push_back({"3 s of silence first", dir.Path() / "late.wav", 3.0});
    // These are rendered anew at the other rate, not resampled from the decoded song, each into
    // its own folder because the file name is the same.
    for (const int other : {48000, 22050}) {
        const fs::path out = dir.Path() / std::to_string(other);
        const std::string command = songs_test::SonggenTool().string() + " --out " + out.string() +
                                    " --song " + id + " --rate " + std::to_string(other) +
                                    " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        variants.push_back({std::to_string(other) + " Hz", out / (id + ".ogg")});
    }

    std::vector<double> expected = NoteTimes(reference);
    for (const Variant& v : variants) {
        const auto result = songimport::Analyse(v.audio, {}, {});
        ASSERT_EQ(result.error, "") << v.label;
        std::vector<double> notes = NoteTimes(result);
        // Moves the notes back to the song's own time: in the late variant, a note at 10.0 is
        // compared as 7.0.
        for (double& t : notes)
            t -= v.leadSeconds;
        const auto score = songimport::ScoreOnsets(expected, notes, 0.025);
        // With 50 notes on each side, one that has no partner within 25 ms gives 98/100 = 0.98 and
        // passes, while two give 0.96 and fail.
        EXPECT_GE(score.FMeasure(), 0.97)
            << v.label << ": " << notes.size() << " notes against " << expected.size();
    }
}

// A song with every attack doubled a quarter-beat later (a crowded, syncopated mix): the chart
// keeps to the song's own notes on the beat grid rather than the strongest attacks wherever they
// fall, and stays within the density a doubled speed can take.
TEST(ImportAnalysis, CrowdedMusicIsThinnedOnTheBeatGrid) {
    TempDir dir("import-crowded");
    const std::string id = "first_sprout";
    const auto truth = songs_test::ReadJson(ContentDir() / (id + ".truth.json"));
    int rate = 0;
    const std::vector<float> song = DecodeMono(ContentDir() / (id + ".ogg"), rate);
    ASSERT_FALSE(song.empty());
    // 60 / bpm is one beat in seconds. At 120 bpm a quarter of it is 0.125 s, which at 44100 Hz
    // rounds to 5513 samples.
    const double quarterBeat = 60.0 / truth["bpm"].get<double>() / 4.0;
    const auto delay = static_cast<std::size_t>(std::lround(quarterBeat * rate));
    std::vector<float> crowded = song;
    // Reads from the untouched song, so there is one echo rather than a chain of fading ones.
    // Starting at the delay keeps the unsigned index from wrapping below zero.
    for (std::size_t i = delay; i < crowded.size(); ++i)
        crowded[i] += 0.8f * song[i - delay];
    const fs::path audio = dir.Path() / "crowded.wav";
    // The sum can go beyond full scale, and a float file stores it without clipping.
    ASSERT_EQ(WriteMono(audio, SF_FORMAT_WAV | SF_FORMAT_FLOAT, crowded, rate), "");
    const auto result = songimport::Analyse(audio, {}, {});
    ASSERT_EQ(result.error, "");
    const std::vector<double> notes = NoteTimes(result);
    ASSERT_GE(notes.size(), 50u);

    const auto known = truth["onsets"].get<std::vector<double>>();
    const auto score = songimport::ScoreOnsets(AfterLeadIn(known), notes, 0.04);
    // Only precision is tested, because thinning is meant to leave out notes. What counts is that
    // the notes kept are the song's own and not the echoes.
    EXPECT_GE(score.Precision(), 0.85) << notes.size() << " notes";
    const songimport::PickSettings pick;
    // The number of notes allowed in one averaging window. For example, 2.75 per second over 4 s
    // gives 11, so the note 11 places later must come at least 4 s after. The small allowance
    // below absorbs floating-point error.
    const auto inAverage = static_cast<std::size_t>(pick.maxPerSecond * pick.averageSeconds);
    for (std::size_t i = 1; i < notes.size(); ++i) {
        EXPECT_GE(notes[i] - notes[i - 1], pick.minGapSeconds - 1e-6);
        if (i >= inAverage) {
            EXPECT_GE(notes[i] - notes[i - inAverage], pick.averageSeconds - 1e-6);
        }
    }
}

// Music without attacks (a held chord in the middle of a song) still gets notes, on the song's
// beat, so the player never waits long while it plays.
TEST(ImportAnalysis, HeldMusicGetsNotesOnTheBeat) {
    TempDir dir("import-held");
    const std::string id = "first_sprout";
    const auto truth = songs_test::ReadJson(ContentDir() / (id + ".truth.json"));
    const double beat = 60.0 / truth["bpm"].get<double>();
    int rate = 0;
    std::vector<float> samples = DecodeMono(ContentDir() / (id + ".ogg"), rate);
    ASSERT_FALSE(samples.empty());
    constexpr double kFrom = 20.0;
    constexpr double kTo = 36.0;
    // Overwrites the samples from 20 to 36 s in place, so the music around them keeps its timing
    // and the beat is still counted from 0.
    for (auto i = static_cast<std::size_t>(kFrom * rate); i < static_cast<std::size_t>(kTo * rate);
         ++i) {
        const double s = static_cast<double>(i) / rate - kFrom;
        // Swings between 0.6 and 1.0 about every 3.3 s, too slowly to form an attack.
        const double swell = 0.8 + 0.2 * std::sin(2.0 * M_PI * 0.3 * s);
        // The level ramps up over 0.3 s so that the chord's start is no sharp edge. Three sines at
        // 0.1 peak at no more than 0.3 together.
        samples[i] = static_cast<float>(0.1 * std::min(1.0, s / 0.3) * swell *
                                        (std::sin(2.0 * M_PI * 220.0 * s) +
                                         std::sin(2.0 * M_PI * 277.2 * s) +
                                         std::sin(2.0 * M_PI * 329.6 * s)));
    }
    const fs::path audio = dir.Path() / "held.wav";
    ASSERT_EQ(WriteMono(audio, SF_FORMAT_WAV | SF_FORMAT_FLOAT, samples, rate), "");
    const auto result = songimport::Analyse(audio, {}, {});
    ASSERT_EQ(result.error, "");
    const std::vector<double> notes = NoteTimes(result);
    ASSERT_FALSE(notes.empty());
    std::size_t held = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (i > 0) {
            // Applies to the whole chart, so the joins between song and chord are covered as well
            // as the held part.
            EXPECT_LE(notes[i] - notes[i - 1], 4.0) << "after " << notes[i - 1];
        }
        // Half a second at both ends is left out, since the song stops and resumes there and can
        // bring notes that are not held ones.
        if (notes[i] > kFrom + 0.5 && notes[i] < kTo - 0.5) {
            ++held;
            const double beats = notes[i] / beat;  // the song's first beat is at 0
            // The tolerance is in beats: at 120 bpm, 0.06 is 30 ms. A note at 24.52 s is then beat
            // 49.04, which is 0.04 off and passes.
            EXPECT_NEAR(beats, std::round(beats), 0.06) << "held note at " << notes[i];
        }
    }
    EXPECT_GE(held, 8u);
    EXPECT_GE(result.filled, 8u);
}

// A file cut short: the chart and its length are what decodes, and the header's claim is named
// in a warning on stderr (exit 0, the import is usable).
class ImportCutFile : public testing::TestWithParam<FormatCase> {};

TEST_P(ImportCutFile, ChartsWhatDecodesAndWarnsOfTheHeader) {
    TempDir dir("import-cut");
    std::vector<double> times;
    // Clicks at 1.25, 1.75 and so on to 29.25. They cover the whole length, so there are attacks
    // right up to wherever the cut falls.
    for (double t = 1.25; t < 29.5; t += 0.5)
        times.push_back(t);
    const fs::path whole = dir.Path() / (std::string("whole.") + GetParam().extension);
    ASSERT_EQ(WriteMono(whole, GetParam().format, Clicks(times, 30.0)), "");
    std::ifstream in(whole, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Multiplying before dividing keeps the integer result from becoming 0. The cut takes no
    // account of frame or page boundaries.
    bytes.resize(bytes.size() * 45 / 100);
    const fs::path cut = dir.Path() / (std::string("cut.") + GetParam().extension);
    std::ofstream(cut, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    SF_INFO info{};
    SNDFILE* file = sf_open(cut.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> block(4096 * static_cast<std::size_t>(info.channels));
    long long decoded = 0;
    // Counts frames by reading until none are left, because the header may still state the full
    // length. This gives the expected duration independently of the importer.
    for (sf_count_t got; (got = sf_readf_float(file, block.data(), 4096)) > 0;)
        decoded += got;
    sf_close(file);
    const double decodedSeconds = static_cast<double>(decoded) / info.samplerate;
    // 45 percent of 30 s is about 13.5 s, but bytes and time do not match exactly in compressed
    // audio, so the range is wide. It shows that the cut took effect and left enough to chart.
    ASSERT_GT(decodedSeconds, 8.0);
    ASSERT_LT(decodedSeconds, 20.0);

    const fs::path out = dir.Path() / "out";
    const fs::path errors = dir.Path() / "stderr.txt";
    const std::string command = songs_test::ImportTool().string() + " '" + cut.string() +
                                "' --out '" + out.string() + "' --quiet 2>'" + errors.string() +
                                "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto track = songs_test::ReadJson(out / "cut.onsets.json");
    EXPECT_NEAR(track["duration"].get<double>(), decodedSeconds, 0.01);
    EXPECT_LT(track["onsets"].back()["timestamp"].get<double>(), decodedSeconds);
    std::ifstream err(errors);
    std::vector<std::string> lines;
    for (std::string line; std::getline(err, line);)
        lines.push_back(line);
    // The warning must come through even with --quiet, and nothing else may be printed beside it.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("sprout-import: warning: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("header says"), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Formats, ImportCutFile,
                         testing::Values(FormatCase{"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                                         FormatCase{"mp3",
                                                    SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}),
                         [](const auto& info) { return std::string(info.param.extension); });

// Without --out the song joins the player's library in the data directory: the audio's copy,
// its chart and its entry, nothing beside the original, and a second import replaces the first.
TEST(ImportLibrary, WithoutOutTheSongGoesIntoTheDataDirectory) {
    TempDir dir("import-library");
    fs::create_directories(dir.Path() / "music");
    const fs::path audio = dir.Path() / "music" / "beat.wav";
    ASSERT_EQ(WriteMono(audio, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Clicks(KnownClicks(), 9.0)), "");
    const fs::path data = dir.Path() / "data";
    // The second round repeats the same command, and the same three names must result, so an
    // import under a new or numbered name would fail.
    for (int round = 0; round < 2; ++round) {
        // Setting the variable in front of the command limits it to that process, so the import
        // goes to the temporary folder and not to a real library.
        const std::string command = "SPROUT_DATA_DIR='" + data.string() + "' " +
                                    songs_test::ImportTool().string() + " '" + audio.string() +
                                    "' --name 'My Beat' --quiet";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::vector<std::string> files = FilesIn(data / "songs");
        // Puts the names in a fixed order, as FilesIn returns them in whatever order the file
        // system gives.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files,
                  (std::vector<std::string>{"beat.onsets.json", "beat.song.json", "beat.wav"}));
    }
    EXPECT_EQ(FilesIn(dir.Path() / "music"), std::vector<std::string>{"beat.wav"});
    const auto entry = songs_test::ReadJson(data / "songs" / "beat.song.json");
    EXPECT_EQ(entry["name"], "My Beat");
    // The entry names the copy beside it, not the original in the music folder.
    EXPECT_EQ(entry["audio"], "beat.wav");
    EXPECT_EQ(entry["onsets"], "beat.onsets.json");
    // Equal sizes show that the copy is complete without comparing the contents.
    EXPECT_EQ(fs::file_size(data / "songs" / "beat.wav"), fs::file_size(audio));
}

}  // namespace
