/*
 * Checks how the start-up component turns a save file, or the lack of one, into the live player
 * record, and how pausing or quitting writes that record back. Each test makes a fixture with its
 * own folder and then reads the record, the screen shown or the file. Whatever should influence
 * the start must be in place before Load, which builds the scene and runs its first frame in one
 * call. The play count links the cases: it decides between tutorial and menu, and quitting during
 * the tutorial puts it back to -1.
 */
#include "boot/DataLoader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "boot/GameSceneFixture.h"
#include "data/LasSongPlayedData.h"
#include "data/SongData.h"
#include "data/UserData.h"
#include "engine/core/Log.h"
#include "ui/screens/UIManager.h"

namespace {

using Screens = ui::UIManager::Screens;
using boottest::GameScene;

// A fallback to recognise by its address. Its play count of -7 matches no record these tests save,
// so it would stand out if it reached a check.
std::shared_ptr<data::UserData> NoRecord() {
    return std::make_shared<data::UserData>(std::vector<std::shared_ptr<data::SongData>>{}, -7, 0,
                                            data::LasSongPlayedData("", -1.0f));
}

// What the save file holds now, or nullptr when there is none.
std::shared_ptr<data::UserData> Saved(GameScene& game) {
    const auto none = NoRecord();
    const auto loaded = game.saves->LoadData(none);
    // Compares pointers, not contents: this relies on LoadData returning the very fallback it was
    // given when there is nothing to load.
    return loaded == none ? nullptr : loaded;
}

TEST(DataLoader, AFirstStartBuildsTheDefaultRecordAndPlaysTheTutorial) {
    GameScene game;
    game.Load();
    const data::UserData& record = *game.parts->dataLoader->_userData;
    EXPECT_EQ(record._timesPlayed, 0);  // -1 in a fresh record, then this start
    EXPECT_EQ(record._numGems, boot::DataLoader::kInitialGems);
    // The literal beside the constant makes a change to the constant alone fail here.
    EXPECT_EQ(record._numGems, 10000);
    ASSERT_EQ(record._songsData.size(), 3u);
    EXPECT_TRUE(record._songsData[0]->_avaiable);
    EXPECT_TRUE(record._songsData[1]->_avaiable);
    EXPECT_FALSE(record._songsData[2]->_avaiable);
    EXPECT_EQ(record._songsData[2]->_price, 500);
    EXPECT_TRUE(record._songsData[2]->_unlockeableByGems);
    EXPECT_EQ(record._lastSongPlayed->_name, "Tutorial Tune");  // the level now playing
    EXPECT_EQ(game.Coordinator().Shown(), Screens::Gameplay);   // the tutorial
}

TEST(DataLoader, ClosingDuringTheTutorialSavesMinusOneSoTheNextStartTeachesAgain) {
    {
        // The fixture deletes its folder when this block ends, so the save has to be copied
        // elsewhere before then.
        GameScene game;
        game.Load();
        game.runtime.SendApplicationQuit();
        const auto saved = Saved(game);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->_timesPlayed, -1);
        EXPECT_EQ(game.parts->dataLoader->_userData->_timesPlayed, -1);  // the live record too
        // Kept for the next start in the same folder.
        std::filesystem::copy_file(
            game.dir / "save.dat",
            std::filesystem::temp_directory_path() / "sprout-data-loader-tutorial.dat",
            std::filesystem::copy_options::overwrite_existing);
    }
    GameScene again;
    // Must come before Load, which reads the save during the first frame.
    std::filesystem::copy_file(
        std::filesystem::temp_directory_path() / "sprout-data-loader-tutorial.dat",
        again.dir / "save.dat");
    again.Load();
    EXPECT_EQ(again.Coordinator().Shown(), Screens::Gameplay);
    // The copy lies outside both fixture folders, so neither destructor removes it.
    std::filesystem::remove(std::filesystem::temp_directory_path() /
                            "sprout-data-loader-tutorial.dat");
}

TEST(DataLoader, AfterTheTutorialEveryStartCountsOneAndOpensTheMenu) {
    GameScene game;
    // 321 differs from the initial 10000 gems, so keeping it shows that a returning player's
    // balance is not reset. The count goes from 4 to 5.
    data::UserData past({}, 4, 321, data::LasSongPlayedData("", -1.0f));
    ASSERT_TRUE(game.saves->SaveData(past).Ok());
    game.Load();
    EXPECT_EQ(game.parts->dataLoader->_userData->_timesPlayed, 5);
    EXPECT_EQ(game.parts->dataLoader->_userData->_numGems, 321);
    EXPECT_EQ(game.Coordinator().Shown(), Screens::MainMenu);
    game.runtime.SendApplicationPause(true);
    EXPECT_EQ(Saved(game)->_timesPlayed, 5);
}

TEST(DataLoader, APauseBeforeTheStartSavesNothing) {
    GameScene game;
    // The component is added by hand and no frame is ticked, so its start has not run when the
    // pause and quit arrive.
    engine::GameObject& object = game.runtime.CreateObject("DataLoader");
    auto& loader = object.AddComponent<boot::DataLoader>(game.saves.get(), game.services);
    game.runtime.SendApplicationPause(true);
    game.runtime.SendApplicationQuit();
    EXPECT_FALSE(loader._dataLoaded);
    EXPECT_FALSE(std::filesystem::exists(game.dir / "save.dat"));
}

TEST(DataLoader, ASongAddedSinceTheSaveGetsItsDefaultRecordAndTheSavedOnesKeepTheirs) {
    GameScene game;
    auto kept = std::make_shared<data::SongData>(
        "Second Song", std::make_shared<data::Highscores>(data::Highscores{1, 2, 3}), 4.0f, true, 2,
        false, 0);
    // The save knows one of the catalogue's three songs, so loading has to add the other two.
    data::UserData past({kept}, 2, 50, data::LasSongPlayedData("", -1.0f));
    ASSERT_TRUE(game.saves->SaveData(past).Ok());
    game.Load();
    const data::UserData& record = *game.parts->dataLoader->_userData;
    ASSERT_EQ(record._songsData.size(), 3u);
    EXPECT_EQ((*record.GetSongDataOf("Second Song")->_highscores)[1], 2.0f);
    EXPECT_EQ(record.GetSongDataOf("Second Song")->_stars, 2);
    ASSERT_NE(record.GetSongDataOf("Tutorial Tune"), nullptr);
    EXPECT_TRUE(record.GetSongDataOf("Tutorial Tune")->_avaiable);  // available from the start
    EXPECT_FALSE(record.GetSongDataOf("Locked Song")->_avaiable);
    game.runtime.SendApplicationQuit();
    EXPECT_EQ(Saved(game)->_songsData.size(), 3u);
}

TEST(DataLoader, AnInitiallyAvailableIndexOutsideTheSongsIsSaidAndLeftOut) {
    GameScene game;
    // With three songs the valid indices are 0 to 2, so 3 and -1 each give a warning. Leaving out
    // 0 also makes the first song unavailable.
    game.catalogue.initialAvailableSongs = {1, 3, -1};
    // Has to exist before Load, or the warnings would be logged unseen.
    engine::LogCapture log;
    game.Load();
    const data::UserData& record = *game.parts->dataLoader->_userData;
    EXPECT_FALSE(record._songsData[0]->_avaiable);
    EXPECT_TRUE(record._songsData[1]->_avaiable);
    int warnings = 0;
    for (const auto& line : log.Lines()) {
        warnings += line.text.find("Initially available song") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(warnings, 2);
}

TEST(DataLoader, WithoutADataDirectoryTheGamePlaysAndKeepsNothing) {
    GameScene game;
    // Makes Load hand over a null save system although the folder itself exists.
    game.withSave = false;
    game.Load();
    EXPECT_EQ(game.Coordinator().Shown(), Screens::Gameplay);
    game.runtime.SendApplicationQuit();
    EXPECT_FALSE(std::filesystem::exists(game.dir / "save.dat"));
}

}  // namespace
