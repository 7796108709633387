/*
 * Runs a settings store against a real temporary directory, through a file system that can be told
 * to fail at a chosen step. Where a test checks what was saved, it saves through one store and
 * loads through a fresh one on the same directory, so equality shows what reached the disk.
 * Damaged text has to move to a ".corrupt" name before the settings file may be replaced, and the
 * store's notice and the captured log must tell of it once.
 */
#include "data/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/DataTestSupport.h"
#include "engine/core/Log.h"

using data::Settings;
using data::SettingsStore;
using datatest::FaultyFileSystem;
using Step = FaultyFileSystem::Step;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    // Puts raw text on the disk without going through `files`, so a failure set there does not
    // touch it.
    void Write(const std::string& text) {
        datatest::WriteFile(dir.File("settings.json"),
                            std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    [[nodiscard]] std::string Read(const std::string& name) const {
        const auto bytes = datatest::ReadFile(dir.File(name));
        return {bytes.begin(), bytes.end()};
    }
    [[nodiscard]] bool Exists(const std::string& name) const {
        return std::filesystem::exists(dir.File(name));
    }

    datatest::TempDir dir;
    // Stores are built on this one instance, so setting failAt also affects a store that already
    // exists.
    FaultyFileSystem files;
    engine::LogCapture log;
};

Settings Changed() {
    Settings s;
    // -37.5 and 0.25 are exact in binary, so comparing these two cannot hinge on rounding.
    s.audioOffsetMs = -37.5;
    s.judgeAtTapTime = false;
    s.hitErrorBar = true;
    s.musicVolume = 0.25f;
    s.effectsVolume = 0.0f;
    s.reducedMotion = true;
    s.haptics = false;
    return s;
}

}  // namespace

TEST_F(SettingsStoreTest, NoFileGivesTheDefaultsSilentlyAndASaveReadsBackEqualBesideTheSave) {
    // Neither directory level exists yet: Load must cope with that and Save must create both.
    SettingsStore store(dir.Path() + "/new/sprout", files);
    EXPECT_EQ(store.Path(), dir.Path() + "/new/sprout/settings.json");
    EXPECT_EQ(store.Load(), Settings{});
    EXPECT_TRUE(store.Notice().empty());
    EXPECT_TRUE(log.Lines().empty());

    ASSERT_TRUE(store.Save(Changed()).Ok());
    EXPECT_FALSE(std::filesystem::exists(store.Path() + ".tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/new/sprout/save.dat"));
    SettingsStore again(dir.Path() + "/new/sprout", files);
    EXPECT_EQ(again.Load(), Changed());
}

TEST_F(SettingsStoreTest, EverySettingReadsBackAsSavedAtItsLimitsAndVolumesReadAsTyped) {
    struct Case {
        double offsetMs;
        float music;
        float effects;
        bool flags;
    };
    // The first two rows sit on the ends of the accepted ranges, -500 to 500 and 0 to 1; the other
    // two need fractions to survive the text form.
    const Case cases[] = {
        {-500.0, 0.0f, 1.0f, false},
        {500.0, 1.0f, 0.0f, true},
        {-0.125, 0.1f, 0.7f, false},
        {33.3, 0.3f, 0.9f, true},
    };
    for (const Case& c : cases) {
        Settings s;
        s.audioOffsetMs = c.offsetMs;
        s.musicVolume = c.music;
        s.effectsVolume = c.effects;
        s.judgeAtTapTime = c.flags;
        // Neighbouring flags get opposite values, so two of them stored under each other's key
        // would show.
        s.hitErrorBar = !c.flags;
        s.reducedMotion = c.flags;
        s.haptics = !c.flags;
        SettingsStore store(dir.Path(), files);
        ASSERT_TRUE(store.Save(s).Ok());
        SettingsStore again(dir.Path(), files);
        EXPECT_EQ(again.Load(), s) << c.offsetMs;
        EXPECT_TRUE(again.Notice().empty());
    }
    // The file now holds the last case. 0.3f widened to double is about 0.3000000119, so finding
    // "0.3," shows that the volume is written in its short float form.
    const std::string text = Read("settings.json");
    EXPECT_NE(text.find("\"music_volume\": 0.3,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"haptics\": false"), std::string::npos) << text;
}

TEST_F(SettingsStoreTest, ADamagedFileGivesDefaultsForWhatItSpoilsIsKeptAsideAndIsSaidOnce) {
    struct Case {
        std::string text;
        std::string reason;
        Settings expected;
    };
    Settings keptOffset;
    keptOffset.audioOffsetMs = 20.0;
    // Text that does not parse loses every field, while one bad field costs only itself: with
    // music_volume 7 the offset of 20 is kept. 1e400 is beyond a double and counts as a parse
    // failure. The last row spoils two fields, and both reasons must appear in one notice, joined
    // by a comma.
    const Case cases[] = {
        {"{\"audio_offset_ms\": 20, \"music_volume\"", "not valid JSON", Settings{}},
        {"[1, 2]", "not a JSON object", Settings{}},
        {"", "not valid JSON", Settings{}},
        {"{\"audio_offset_ms\": 20, \"music_volume\": 7}",
         "music_volume is not a number from 0 to 1", keptOffset},
        {"{\"audio_offset_ms\": 20, \"reduced_motion\": \"yes\"}",
         "reduced_motion is not true or false", keptOffset},
        {"{\"audio_offset_ms\": 20, \"haptics\": null}", "haptics is not true or false",
         keptOffset},
        {"{\"audio_offset_ms\": 1e400}", "not valid JSON", Settings{}},
        {"{\"audio_offset_ms\": -5000, \"judge_at_tap_time\": 0}",
         "audio_offset_ms is not a number from -500 to 500, judge_at_tap_time is not true or "
         "false",
         Settings{}},
    };
    // The cases share one directory, so kept files pile up: the first is settings.json.corrupt,
    // the second settings.json.corrupt.2, the eighth settings.json.corrupt.8.
    int n = 1;
    for (const Case& c : cases) {
        Write(c.text);
        log.Clear();
        SettingsStore store(dir.Path(), files);
        EXPECT_EQ(store.Load(), c.expected) << c.text;
        const std::string kept =
            n == 1 ? "settings.json.corrupt" : "settings.json.corrupt." + std::to_string(n);
        EXPECT_EQ(Read(kept), c.text);
        // Load itself moves the file, without waiting for a save.
        EXPECT_FALSE(Exists("settings.json"));
        EXPECT_NE(store.Notice().find(c.reason), std::string::npos) << store.Notice();
        EXPECT_NE(store.Notice().find("kept as " + dir.File(kept)), std::string::npos);
        ASSERT_EQ(log.Lines().size(), 1u) << c.text;
        EXPECT_TRUE(log.ContainsWarning(store.Notice()));
        ++n;
    }
}

TEST_F(SettingsStoreTest, AFileThatCannotBeMovedAsideAtLoadIsMovedByTheNextSave) {
    Write("garbage");
    SettingsStore store(dir.Path(), files);
    files.failAt = Step::Rename;
    EXPECT_EQ(store.Load(), Settings{});
    EXPECT_NE(store.Notice().find("not yet kept aside (injected failure)"), std::string::npos);
    // The rename still fails, so Save has to refuse rather than overwrite text that has not been
    // kept.
    EXPECT_FALSE(store.Save(Changed()).Ok());
    EXPECT_EQ(Read("settings.json"), "garbage");
    files.failAt = Step::None;
    ASSERT_TRUE(store.Save(Changed()).Ok());
    EXPECT_EQ(Read("settings.json.corrupt"), "garbage");
    // The damaged text is already aside, so a second save has nothing to move and must not create
    // another kept file.
    ASSERT_TRUE(store.Save(Changed()).Ok());
    EXPECT_FALSE(Exists("settings.json.corrupt.2"));
}

TEST_F(SettingsStoreTest, FieldsOfALaterVersionSurviveASave) {
    Write("{\"version\": 1, \"audio_offset_ms\": 12, \"colour_blind\": {\"mode\": 2}}");
    SettingsStore store(dir.Path(), files);
    // The unknown field has to travel from this Load to the Save below inside the same store, as
    // Settings has no place for it.
    Settings settings = store.Load();
    EXPECT_EQ(settings.audioOffsetMs, 12.0);
    EXPECT_TRUE(store.Notice().empty());
    settings.musicVolume = 0.5f;
    ASSERT_TRUE(store.Save(settings).Ok());
    const std::string text = Read("settings.json");
    EXPECT_NE(text.find("\"colour_blind\": {\n    \"mode\": 2\n  }"), std::string::npos) << text;
    SettingsStore again(dir.Path(), files);
    EXPECT_EQ(again.Load(), settings);
}

TEST_F(SettingsStoreTest, AFailedWriteLeavesThePreviousSettings) {
    SettingsStore store(dir.Path(), files);
    ASSERT_TRUE(store.Save(Changed()).Ok());
    const std::string before = Read("settings.json");
    // Each step replaces the previous failAt, so exactly one step is set to fail per save.
    // Whichever it is, the old file must stay byte for byte.
    for (Step step : {Step::Open, Step::Write, Step::Flush, Step::Close, Step::Rename}) {
        files.failAt = step;
        EXPECT_FALSE(store.Save(Settings{}).Ok());
        EXPECT_EQ(Read("settings.json"), before);
    }
}
