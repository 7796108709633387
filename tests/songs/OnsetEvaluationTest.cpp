// The importer against the demo songs' true onsets: every musical event songgen placed.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "OnsetScore.h"
#include "SongsTestPaths.h"

namespace {

using songs_test::ContentDir;
using songs_test::ReadJson;

constexpr double kWindowSeconds = 0.05;
// The floor the importer holds on every demo song; it reaches 0.995 or more on each today (and at
// 22.05 and 48 kHz, and from WAV). `sprout-import --evaluate` prints the same figures.
constexpr double kFloorFMeasure = 0.99;

std::vector<std::string> CatalogueIds() {
    std::vector<std::string> ids;
    const auto catalogue = ReadJson(ContentDir() / "catalogue.json");
    for (const auto& song : catalogue["songs"])
        ids.push_back(std::filesystem::path(song["audio"].get<std::string>()).stem().string());
    return ids;
}

std::vector<double> Timestamps(const nlohmann::json& track) {
    std::vector<double> times;
    for (const auto& onset : track["onsets"])
        times.push_back(onset["timestamp"].get<double>());
    return times;
}

TEST(OnsetEvaluation, ImporterFindsTheTrueOnsetsOfEveryDemoSong) {
    const std::vector<std::string> ids = CatalogueIds();
    ASSERT_EQ(ids.size(), 8u);
    std::printf("%-20s %9s %9s %9s %6s %6s\n", "song", "F", "precision", "recall", "true", "found");
    for (const std::string& id : ids) {
        const auto truth = ReadJson(ContentDir() / (id + ".truth.json"));
        const auto track = ReadJson(ContentDir() / (id + ".onsets.json"));
        ASSERT_FALSE(truth.is_discarded()) << id;
        ASSERT_FALSE(track.is_discarded()) << id;
        // A chart has no note in its first second (the lead-in), so none is asked for there.
        std::vector<double> known;
        for (const double t : truth["onsets"].get<std::vector<double>>()) {
            if (t >= 1.0)
                known.push_back(t);
        }
        const std::vector<double> found = Timestamps(track);
        const songimport::OnsetScore score = songimport::ScoreOnsets(known, found, kWindowSeconds);
        std::printf("%-20s %9.3f %9.3f %9.3f %6zu %6zu\n", id.c_str(), score.FMeasure(),
                    score.Precision(), score.Recall(), known.size(), found.size());
        EXPECT_GE(score.FMeasure(), kFloorFMeasure) << id;
    }
}

// What makes a track playable and loadable: ascending, inside the clip, spaced, not too dense.
TEST(OnsetEvaluation, DemoTracksArePlayable) {
    for (const std::string& id : CatalogueIds()) {
        const auto track = ReadJson(ContentDir() / (id + ".onsets.json"));
        const double duration = track["duration"].get<double>();
        const std::vector<double> t = Timestamps(track);
        ASSERT_FALSE(t.empty()) << id;
        EXPECT_GE(t.front(), 0.0) << id;
        EXPECT_LT(t.back(), duration) << id;
        for (std::size_t i = 1; i < t.size(); ++i)
            EXPECT_GE(t[i] - t[i - 1], 0.3 - 1e-9) << id << " at " << t[i];
        for (std::size_t i = 3; i < t.size(); ++i)
            EXPECT_GE(t[i] - t[i - 3], 1.0 - 1e-9) << id << " at " << t[i];
        for (std::size_t i = 11; i < t.size(); ++i)
            EXPECT_GE(t[i] - t[i - 11], 4.0 - 1e-9) << id << " at " << t[i];  // 2.75/s on average
        EXPECT_GE(t.front(), 1.0) << id;
        for (const auto& onset : track["onsets"]) {
            EXPECT_GT(onset["length"].get<double>(), 0.0) << id;
            EXPECT_GT(onset["strength"].get<double>(), 0.0) << id;
            EXPECT_LE(onset["strength"].get<double>(), 1.0) << id;
        }
    }
}

// The brief for the demo songs, checked on what songgen wrote.
TEST(DemoSongs, EachHasItsTempoLengthAndFourParts) {
    for (const std::string& id : CatalogueIds()) {
        const auto truth = ReadJson(ContentDir() / (id + ".truth.json"));
        const double bpm = truth["bpm"].get<double>();
        const double seconds = truth["lengthSeconds"].get<double>();
        EXPECT_GE(bpm, 80.0) << id;
        EXPECT_LE(bpm, 160.0) << id;
        EXPECT_GE(seconds, 60.0) << id;
        EXPECT_LE(seconds, 120.0) << id;
        std::set<std::string> parts;
        for (const auto& e : truth["events"])
            parts.insert(e["part"].get<std::string>());
        for (const char* part : {"kick", "snare", "bass", "chord", "lead"})
            EXPECT_TRUE(parts.count(part)) << id << " " << part;
        // The grid the charts rely on: no two events closer than a playable gap.
        const auto onsets = truth["onsets"].get<std::vector<double>>();
        for (std::size_t i = 1; i < onsets.size(); ++i)
            EXPECT_GE(onsets[i] - onsets[i - 1], 0.35) << id;
    }
}

std::vector<float> Decode(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

// A fresh render equals the build's. The Ogg stream serial is random, so the audio is compared
// decoded.
TEST(DemoSongs, RenderingIsDeterministic) {
    songs_test::TempDir dir("songgen");
    const std::string command =
        songs_test::SonggenTool().string() + " --out " + dir.Path().string() + " --song sunny_rows";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadJson(dir.Path() / "sunny_rows.truth.json"),
              ReadJson(ContentDir() / "sunny_rows.truth.json"));
    const std::vector<float> fresh = Decode(dir.Path() / "sunny_rows.ogg");
    EXPECT_FALSE(fresh.empty());
    EXPECT_TRUE(fresh == Decode(ContentDir() / "sunny_rows.ogg"));
}

}  // namespace
