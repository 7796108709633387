// The song catalogue: a small content folder made per test, and the one the build made.
#include "boot/CatalogueLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "boot/ContentDirectory.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "gameplay/level/OnsetTrack.h"
#include "platform/PosixFileSystem.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// True if some warning contains the text. Lines of other levels do not count, even if they have
// it.
bool HasWarningWith(const engine::LogCapture& log, const std::string& part) {
    for (const auto& line : log.Lines()) {
        if (line.level == engine::LogLevel::Warning && line.text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// ctest sets it (see sprout_test); the build's content folder is under it.
std::string BuildDir() {
    // Outside ctest the variable may be unset; the null is turned into an empty string, which the
    // tests that need the folder refuse with a message.
    const char* build = std::getenv("SPROUT_BUILD_DIR");
    return build != nullptr ? build : "";
}

// A content folder per test, with helpers that write songs into it. The helpers are public because
// the lambdas of the bad entries, which stand outside the class, call them. The log is captured
// from construction on, so it holds what a test's loads have said until the test clears it.
class CatalogueFolder : public testing::Test {
public:
    void SetUp() override {
        _dir = fs::temp_directory_path() /
               ("sprout-catalogue-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        // Makes parent folders as well: in the parameterised suite the test's name has a slash in
        // it, as in IsReportedByNameAndSkipped/missing_audio, so the path is one level deeper
        // there.
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }
    [[nodiscard]] const fs::path& Dir() const { return _dir; }

    void Write(const std::string& name, const std::string& text) {
        // The name may lead into a subfolder, which has to exist by then, since opening a stream
        // makes no folders.
        std::ofstream(_dir / name) << text;
    }
    // A song whose audio (any bytes; the default probe only needs the file) and onset track exist.
    json AddSong(const std::string& name, const std::string& stem, json onsets = {0.5, 1.0, 1.5}) {
        // Writes the two files and returns the entry that points to them; the entry counts once
        // the caller puts it in a catalogue or an entry file. Calling it again with the same stem
        // overwrites the files.
        Write(stem + ".ogg", "audio");
        json track = {
            {"duration", 30.0}, {"sampleRate", 48000}, {"channels", 1}, {"onsets", json::array()}};
        // Times go in as given, without a check on order or sign, so that a test can write a track
        // the loader must refuse.
        for (const json& t : onsets)
            track["onsets"].push_back({{"timestamp", t}, {"length", 0.5}, {"strength", 1.0}});
        Write(stem + ".onsets.json", track.dump());
        return {{"name", name},
                {"audio", stem + ".ogg"},
                {"onsets", stem + ".onsets.json"},
                {"price", 100},
                {"unlockeableByGems", true}};
    }
    // A valid set with ids 0 to 2 in order; the bad entries spoil one of them by its position.
    static json Difficulties() {
        return json::array({{{"name", "Easy"}, {"id", 0}, {"speedMultiplier", 0.8}},
                            {{"name", "Normal"}, {"id", 1}, {"speedMultiplier", 1.0}},
                            {{"name", "Hard"}, {"id", 2}, {"speedMultiplier", 1.3}}});
    }

protected:
    boot::SongCatalogue Load() {
        // A new loader for each call, so nothing but the files carries over from one load to the
        // next.
        boot::CatalogueLoader loader(_files);
        return loader.Load(_dir.string());
    }

    fs::path _dir;
    platform::PosixFileSystem _files;
    engine::LogCapture _log;
};

TEST_F(CatalogueFolder, MakesSongAndDifficultRecordsInMenuOrder) {
    // The available songs are listed in the opposite order to the songs, and the tutorial is the
    // second song, so a loader that just took file order or the first entry would fail.
    json catalogue = {{"tutorial", "Two"},
                      {"initialAvailable", {"Two", "One"}},
                      {"difficulties", Difficulties()},
                      {"songs", {AddSong("One", "one"), AddSong("Two", "two", {0.0, 2.25})}}};
    // The second song gets values that differ from AddSong's, to show that the fields are read per
    // entry.
    catalogue["songs"][1]["unlockeableByGems"] = false;
    catalogue["songs"][1]["price"] = 0;
    Write("catalogue.json", catalogue.dump());

    const boot::SongCatalogue c = Load();
    // Good content must load without a log line of any level.
    EXPECT_TRUE(_log.Lines().empty());
    ASSERT_EQ(c.songs.size(), 2u);
    EXPECT_EQ(c.songs[0]->_name, "One");
    EXPECT_EQ(c.songs[0]->_price, 100);
    EXPECT_TRUE(c.songs[0]->_unlockeableByGems);
    EXPECT_FALSE(c.songs[1]->_unlockeableByGems);
    ASSERT_NE(c.songs[1]->_clip, nullptr);
    // The audio file holds just the word "audio", so length, rate and channels can come from the
    // onset track alone.
    EXPECT_FLOAT_EQ(c.songs[1]->_clip->Length(), 30.0f);
    EXPECT_EQ(c.songs[1]->_clip->Frequency(), 48000);
    EXPECT_EQ(c.songs[1]->_clip->Channels(), 1);
    EXPECT_EQ(c.songs[1]->_clip->FilePath(), (_dir / "two.ogg").string());
    const auto onsets = c.songs[1]->_rythmData->GetOnsets(30.0f);
    ASSERT_EQ(onsets.size(), 2u);
    EXPECT_FLOAT_EQ(onsets[1].timestamp, 2.25f);
    // Names turned into indices into the songs, in the order of the list: "Two" is 1 and "One" is
    // 0.
    EXPECT_EQ(c.initialAvailableSongs, (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(c.tutorialSong, c.songs[1]);
    ASSERT_EQ(c.difficulties.size(), 3u);
    EXPECT_EQ(c.difficulties[2]->_name, "Hard");
    EXPECT_EQ(c.difficulties[2]->_id, 2);
    EXPECT_FLOAT_EQ(c.difficulties[2]->_speedMultiplier, 1.3f);
}

// One broken entry among good ones: a warning naming it, the entry left out, the rest loaded,
// and the indices of the available songs counted among the songs that loaded.
struct BadEntry {
    // Also the last part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* label;
    const char* warning;  // part of the expected warning
    // Breaks one thing, either in the files on disk or in the catalogue before it is written.
    std::function<void(CatalogueFolder&, json& catalogue)> spoil;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BadEntry& entry, std::ostream* os) {
    *os << entry.label;
}

class CatalogueBadEntry : public CatalogueFolder, public testing::WithParamInterface<BadEntry> {
public:
    void Spoil(json& catalogue) { GetParam().spoil(*this, catalogue); }
};

TEST_P(CatalogueBadEntry, IsReportedByNameAndSkipped) {
    // The bad song stands before the good one, so when it is left out the good one moves from
    // index 1 to 0. An index counted in the file instead of among the loaded songs would then
    // point past the end.
    json catalogue = {{"tutorial", "Good"},
                      {"initialAvailable", {"Good"}},
                      {"difficulties", Difficulties()},
                      {"songs", {AddSong("Bad", "bad"), AddSong("Good", "good")}}};
    // Comes after AddSong has written the files, which some cases delete or replace, and before
    // the catalogue is saved, which others change.
    Spoil(catalogue);
    Write("catalogue.json", catalogue.dump());

    const boot::SongCatalogue c = Load();
    // Fatal, and so the next check can read the last log line knowing that there is one.
    ASSERT_TRUE(HasWarningWith(_log, GetParam().warning))
        << (_log.Lines().empty() ? "no line" : _log.Lines()[0].text);
    EXPECT_EQ(_log.Lines().size(), 1u) << _log.Lines().back().text;
    ASSERT_NE(c.FindSong("Good"), nullptr);
    // With the name used twice, the first entry keeps it and the second is skipped, so "Good" is
    // still found.
    EXPECT_EQ(c.tutorialSong, c.FindSong("Good"));
    ASSERT_EQ(c.initialAvailableSongs.size(), 1u);
    // Looked up through the index rather than compared with 0: in the cases that spoil a
    // difficulty both songs load, and the good one stays at 1.
    EXPECT_EQ(c.songs[static_cast<std::size_t>(c.initialAvailableSongs[0])]->_name, "Good");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CatalogueBadEntry,
    testing::Values(
        BadEntry{"missing_audio", "Song \"Bad\" skipped: audio file",
                 [](auto& f, json&) { fs::remove(f.Dir() / "bad.ogg"); }},
        BadEntry{"missing_track", "Song \"Bad\" skipped: onset track",
                 [](auto& f, json&) { fs::remove(f.Dir() / "bad.onsets.json"); }},
        BadEntry{"garbled_track", "Song \"Bad\" skipped: onset track",
                 [](auto& f, json&) { f.Write("bad.onsets.json", "{\"onsets\": [1, "); }},
        BadEntry{"unsorted_onsets", "Song \"Bad\" skipped: onset track",
                 [](auto& f, json& c) {
                     // Writes the onset track again under the same stem, now with 2.0 after 3.0.
                     c["songs"][0] = f.AddSong("Bad", "bad", {1.0, 3.0, 2.0});
                 }},
        BadEntry{"negative_onset", "is negative",
                 [](auto& f, json& c) {
                     // In rising order, so the sign is the one thing wrong.
                     c["songs"][0] = f.AddSong("Bad", "bad", {-0.5, 1.0});
                 }},
        BadEntry{"name_used_twice", "Song \"Good\" skipped: the name is used twice",
                 [](auto& f, json& c) { c["songs"][0] = f.AddSong("Good", "bad"); }},
        BadEntry{"negative_price", "Song \"Bad\" skipped: \"price\"",
                 [](auto&, json& c) { c["songs"][0]["price"] = -5; }},
        BadEntry{"no_name", "Song entry 0 skipped: it has no name",
                 [](auto&, json& c) { c["songs"][0].erase("name"); }},
        BadEntry{"difficulty_id_out_of_range",
                 "Difficulty \"Hard\" skipped: \"id\" must be 0, 1 or 2",
                 [](auto&, json& c) { c["difficulties"][2]["id"] = 3; }},
        BadEntry{"difficulty_id_twice", "Difficulty \"Hard\" skipped: id 0 is used twice",
                 [](auto&, json& c) { c["difficulties"][2]["id"] = 0; }},
        BadEntry{"difficulty_speed", "Difficulty \"Easy\" skipped: \"speedMultiplier\"",
                 [](auto&, json& c) { c["difficulties"][0]["speedMultiplier"] = "fast"; }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CatalogueFolder, MissingOrGarbledCatalogueGivesAnEmptyOneAndAWarning) {
    // Nothing has been written yet, so this is the missing file; the garbled one follows after the
    // log is cleared.
    EXPECT_TRUE(Load().songs.empty());
    EXPECT_TRUE(HasWarningWith(_log, "Song catalogue not loaded"));
    _log.Clear();
    Write("catalogue.json", "[1, 2");
    const boot::SongCatalogue c = Load();
    EXPECT_TRUE(c.songs.empty());
    // Without songs there is nothing for the tutorial to point to, so users of the catalogue must
    // expect null here.
    EXPECT_EQ(c.tutorialSong, nullptr);
    EXPECT_TRUE(HasWarningWith(_log, "is not valid JSON"));
}

// The catalogue the build made from content/catalogue.json with sprout-songgen and sprout-import.
// The player's library (DATA/songs, as sprout-import writes it): its songs come after the
// catalogue's in file-name order, from files alone, so a fresh loader after a restart sees the
// same; a damaged entry costs one warning and only itself.
TEST_F(CatalogueFolder, LibrarySongsFollowTheCatalogueAndADamagedEntryIsSkipped) {
    Write("catalogue.json", json{{"tutorial", "One"},
                                 {"difficulties", Difficulties()},
                                 {"songs", {AddSong("One", "one")}}}
                                .dump());
    fs::create_directories(Dir() / "songs");
    // AddSong writes to the top folder, so the files are moved below. The entries keep their bare
    // file names, which must then be resolved against the library folder, as the clip's path shows
    // further down.
    const json mine = AddSong("My Song", "mine", {1.5, 2.0});
    const json yours = AddSong("Your Song", "yours");
    for (const char* file : {"mine.ogg", "mine.onsets.json", "yours.ogg", "yours.onsets.json"})
        fs::rename(Dir() / file, Dir() / "songs" / file);
    // The prefixes a to d fix the order of the entries: the broken one is met first and must not
    // stop the others, and "My Song" comes before "Your Song".
    Write("songs/b-mine.song.json", mine.dump());
    Write("songs/c-yours.song.json", yours.dump());
    Write("songs/a-broken.song.json", "{\"name\": \"Broken\", \"audio\": ");
    Write("songs/d-twin.song.json", AddSong("One", "twin").dump());  // a catalogue song's name
    Write("songs/notes.txt", "not an entry");

    // The second round stands for a restart: new loader, new catalogue, same files, same result.
    for (int start = 0; start < 2; ++start) {
        _log.Clear();
        boot::CatalogueLoader loader(_files);
        boot::SongCatalogue c = loader.Load(Dir().string());
        loader.AddLibrary(c, (Dir() / "songs").string());
        ASSERT_EQ(c.songs.size(), 3u) << "start " << start;
        EXPECT_EQ(c.songs[0]->_name, "One");
        EXPECT_EQ(c.songs[1]->_name, "My Song");
        EXPECT_EQ(c.songs[2]->_name, "Your Song");
        EXPECT_EQ(c.songs[1]->_clip->FilePath(), (Dir() / "songs" / "mine.ogg").string());
        EXPECT_EQ(c.songs[1]->_rythmData->GetOnsets(30.0f).size(), 2u);
        EXPECT_EQ(c.FindSong("My Song"), c.songs[1]);
        // Library songs can be played from the start: indices 1 and 2 are each listed exactly
        // once, though this catalogue names no available songs.
        EXPECT_EQ(std::count(c.initialAvailableSongs.begin(), c.initialAvailableSongs.end(), 1), 1);
        EXPECT_EQ(std::count(c.initialAvailableSongs.begin(), c.initialAvailableSongs.end(), 2), 1);
        // Two warnings for four entries; notes.txt costs none, as it is not a .song.json file.
        ASSERT_EQ(_log.Lines().size(), 2u);
        EXPECT_TRUE(HasWarningWith(_log, "a-broken.song.json skipped"));
        EXPECT_TRUE(HasWarningWith(_log, "\"One\" skipped: the name is used twice"));
    }
}

// Unlike a missing catalogue, a missing library is normal, as before a first import, and must stay
// silent.
TEST_F(CatalogueFolder, AMissingLibraryIsAnEmptyOne) {
    Write("catalogue.json", json{{"tutorial", "One"},
                                 {"difficulties", Difficulties()},
                                 {"songs", {AddSong("One", "one")}}}
                                .dump());
    boot::CatalogueLoader loader(_files);
    boot::SongCatalogue c = loader.Load(Dir().string());
    loader.AddLibrary(c, (Dir() / "nowhere").string());
    EXPECT_EQ(c.songs.size(), 1u);
    EXPECT_TRUE(_log.Lines().empty());
}

TEST(BuiltCatalogue, LoadsEverySongWithoutAWarning) {
    ASSERT_NE(BuildDir(), "") << "run through ctest";
    engine::LogCapture log;
    platform::PosixFileSystem files;
    const boot::SongCatalogue c = boot::CatalogueLoader(files).Load(BuildDir() + "/content");
    // Fails once per log line of any level, with its text, so a broken build shows all its
    // complaints in one run.
    for (const auto& line : log.Lines())
        ADD_FAILURE() << line.text;
    // Tied to the content the build makes: a song added there or taken out changes this number.
    ASSERT_EQ(c.songs.size(), 8u);
    ASSERT_NE(c.tutorialSong, nullptr);
    EXPECT_EQ(c.tutorialSong->_name, "First Sprout");
    EXPECT_EQ(c.difficulties.size(), 3u);
    EXPECT_FALSE(c.initialAvailableSongs.empty());
    for (const auto& song : c.songs) {
        EXPECT_GE(song->_clip->Length(), 60.0f) << song->_name;
        EXPECT_GT(song->_rythmData->GetOnsets(song->_clip->Length()).size(), 50u) << song->_name;
    }
}

TEST(ContentDirectory, FlagThenEnvironmentThenTheBuildsFolder) {
    // Stands in for the environment: it ignores the variable's name and returns the same value for
    // any.
    auto env = [](std::optional<std::string> value) {
        return [value](const char*) { return value; };
    };
    // The flag wins over the environment and loses its trailing slash. An empty flag counts as not
    // given, and an empty variable as not set, so the last case falls through to the built-in
    // folder.
    EXPECT_EQ(boot::ContentDirectory::Resolve(std::string("/a/"), env("/b")), "/a");
    EXPECT_EQ(boot::ContentDirectory::Resolve(std::string(), env("/b")), "/b");
    EXPECT_EQ(boot::ContentDirectory::Resolve(std::nullopt, env("")),
              boot::ContentDirectory::BuiltIn());
    ASSERT_NE(BuildDir(), "") << "run through ctest";
    EXPECT_EQ(boot::ContentDirectory::BuiltIn(), BuildDir() + "/content");
}

}  // namespace
