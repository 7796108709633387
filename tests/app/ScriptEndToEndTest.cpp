// `sprout --headless --script FILE` from the command line to the exit code: the scripts under
// tests/app/scripts play quick play, fail on purpose, or are malformed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ScriptRunFixture.h"
#include "data/SaveSystem.h"
#include "data/UserData.h"
#include "platform/PosixFileSystem.h"

namespace {

namespace fs = std::filesystem;

// Quick play and the menu on scripts; the data folder is this run's own.
class ScriptRun : public apptest::ScriptRunFixture {
protected:
    int Sprout(const std::string& script) {
        return Run(script, {"--quick-play", "First Sprout", "--window-size", "135x240",
                            "--content-dir", Content(), "--dev"});
    }

    // The menu on this run's data folder, the house ads filling.
    int SproutMenu(const std::string& script) {
        return Run(script, {"--menu", "--ads", "fill", "--data-dir", data.string(), "--window-size",
                            "270x480", "--content-dir", Content()});
    }

    // The record the run saved.
    [[nodiscard]] std::shared_ptr<data::UserData> Saved() {
        // A new SaveSystem reads the folder after the run is over, so the record comes from disk
        // and not from the game's memory. Callers stop on null before looking inside.
        platform::PosixFileSystem files;
        data::SaveSystem saves(data.string(), files);
        return saves.LoadData(nullptr);
    }
};

TEST_F(ScriptRun, QuickPlayHoldsEveryStep) {
    EXPECT_EQ(Sprout("quick-play.script"), 0) << errors;
    // SetUp made `dir` the current folder, so the script's relative file names land there.
    // file_size throws when the file is missing, which fails the test too.
    EXPECT_GT(fs::file_size(dir / "quick-play.png"), 1000u);
    const nlohmann::json state = nlohmann::json::parse(std::ifstream(dir / "quick-play.json"));
    EXPECT_EQ(state["song"], "First Sprout");
    EXPECT_GT(state["score"].get<float>(), 0.0f);  // the bot played
    EXPECT_EQ(state["loopCount"], 0);
    // ASSERT, because the next line reads element 0, and on a const json an index past the end is
    // undefined.
    ASSERT_FALSE(state["shownPanels"].empty());
    EXPECT_EQ(state["shownPanels"][0], "GameplayUIController");
}

TEST_F(ScriptRun, PauseResumePauseAndGiveUpThroughThePauseFrame) {
    EXPECT_EQ(Sprout("pause-give-up.script"), 0) << errors;
    const nlohmann::json state = nlohmann::json::parse(std::ifstream(dir / "pause-give-up.json"));
    EXPECT_GT(state["score"].get<float>(), 0.0f);  // the bot played between the pauses
}

TEST_F(ScriptRun, ASettingChangedOnTheSettingsScreenIsInSettingsJsonAtOnce) {
    // This string hides the fixture's path member of the same name. It is the same folder, which
    // SetUp left empty, so no settings.json exists before the run.
    const std::string data = (dir / "data").string();
    const std::string content = Content();
    ASSERT_EQ(Run("settings.script", {"--settings", "--window-size", "540x960", "--data-dir",
                                      data.c_str(), "--content-dir", content.c_str()}),
              0)
        << errors;
    const nlohmann::json saved = nlohmann::json::parse(std::ifstream(dir / "data/settings.json"));
    // Compared as doubles without tolerance: a float 0.8f widened to double would read
    // 0.800000011920929 and fail.
    EXPECT_EQ(saved["music_volume"], 0.8);
    EXPECT_EQ(saved["audio_offset_ms"], 10.0);
    EXPECT_EQ(saved["hit_error_bar"], true);
    EXPECT_EQ(saved["effects_volume"], 1.0);  // untouched ones are written as they were
    EXPECT_EQ(saved["haptics"], true);
    EXPECT_FALSE(fs::exists(dir / "data/settings.json.tmp"));
}

TEST_F(ScriptRun, TheMenuBuysASongWithGemsSavesItAndPlaysIt) {
    EXPECT_EQ(SproutMenu("menu-buy.script"), 0) << errors;
    const auto saved = Saved();
    ASSERT_NE(saved, nullptr);
    // The balance starts at 10000, which the ad unlock below leaves untouched, and this song costs
    // 500, so 9500 must be on disk.
    EXPECT_EQ(saved->_numGems, 10000 - 500);
    const auto song = saved->GetSongDataOf("Sprinkler Waltz");
    ASSERT_NE(song, nullptr);
    EXPECT_TRUE(song->_avaiable);
    EXPECT_EQ(song->_timesPlayed, 1.0f);
    const nlohmann::json state = nlohmann::json::parse(std::ifstream(dir / "menu-buy.json"));
    EXPECT_EQ(state["song"], "Sprinkler Waltz");
}

TEST_F(ScriptRun, TheMenuUnlocksASongThroughTheHouseAdAndSavesIt) {
    EXPECT_EQ(SproutMenu("menu-ad-unlock.script"), 0) << errors;
    const auto saved = Saved();
    ASSERT_NE(saved, nullptr);
    const auto song = saved->GetSongDataOf("Moonlit Greenhouse");
    ASSERT_NE(song, nullptr);
    EXPECT_TRUE(song->_avaiable);
    EXPECT_EQ(saved->_numGems, 10000);
}

TEST_F(ScriptRun, ADamagedSettingsFileIsSaidOnTheScreenKeptAsideAndReplacedByTheNextChange) {
    fs::create_directories(dir / "data");
    // The text stops after the decimal point with the brace still open, so it is not valid JSON.
    // The temporary stream closes at the end of the statement, which puts the bytes on disk before
    // the game starts.
    std::ofstream(dir / "data/settings.json") << "{\"music_volume\": 0.";
    const std::string data = (dir / "data").string();
    const std::string content = Content();
    ASSERT_EQ(
        Run("settings-damaged.script", {"--settings", "--window-size", "540x960", "--data-dir",
                                        data.c_str(), "--content-dir", content.c_str()}),
        0)
        << errors;
    const nlohmann::json saved = nlohmann::json::parse(std::ifstream(dir / "data/settings.json"));
    EXPECT_EQ(saved["music_volume"], 0.9);
    std::ifstream kept(dir / "data/settings.json.corrupt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{\"music_volume\": 0.");
    // The complaint goes to stderr although the run exits with 0: a damaged settings file is
    // reported but does not stop the game.
    EXPECT_NE(errors.find("settings.json cannot be used (not valid JSON)"), std::string::npos)
        << errors;
}

TEST_F(ScriptRun, TheMenusHapticsChoiceAndItsSettingsAreKeptForTheNextStart) {
    EXPECT_EQ(SproutMenu("menu-settings.script"), 0) << errors;
    const nlohmann::json saved = nlohmann::json::parse(std::ifstream(dir / "data/settings.json"));
    EXPECT_EQ(saved["haptics"], false);
    EXPECT_EQ(saved["music_volume"], 0.9);
    // The second start uses the same data folder and finds the settings.json checked above; a step
    // of its script that does not hold would make the exit code 1.
    EXPECT_EQ(SproutMenu("menu-haptics-kept.script"), 0) << errors;
}

TEST_F(ScriptRun, AFailingStepExitsWithOneAndSaysWhere) {
    EXPECT_EQ(Sprout("fails.script"), 1);
    // The searched text ends at `shown texts: ` because the list after it depends on the screen;
    // the next check looks for one entry of that list.
    EXPECT_NE(errors.find("script:4: expect-text Level won: no shown text contains \"Level won\"; "
                          "shown texts: "),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("\"Last life: a miss ends the level\""), std::string::npos) << errors;
}

TEST_F(ScriptRun, AMalformedScriptExitsWithTwoBeforeRunning) {
    EXPECT_EQ(Sprout("malformed.script"), 2);
    EXPECT_EQ(errors, "script:3: wait: SECONDS must be a number of seconds (got \"soon\")\n");
    EXPECT_FALSE(fs::exists(dir / "never.png"));
    // A script that cannot be read gives 2 like a malformed one, while 1 stands for a step that
    // failed during the run.
    EXPECT_EQ(Sprout("no-such.script"), 2);
    EXPECT_NE(errors.find("script: cannot read "), std::string::npos) << errors;
}

}  // namespace
