/*
 * Tests loading and saving against a real temporary folder, with failures injected at single
 * steps. A save goes to save.dat.tmp and is then renamed to save.dat, so a failure or kill along
 * the way leaves the previous save in place. A file that can't be decoded is renamed to a
 * save.dat.corrupt name and the defaults are used. Folder, failure switch and log capture belong
 * to the fixture, and results are judged by the files on disk, the logged lines and the returned
 * record.
 */
#include "data/SaveSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "data/DataTestSupport.h"
#include "data/SaveFileFormat.h"
#include "engine/core/Log.h"

using data::SaveSystem;
using datatest::FaultyFileSystem;
using Step = FaultyFileSystem::Step;

namespace {

constexpr const char* kNoData = "No data exists, using default parameters in project";

class SaveSystemTest : public ::testing::Test {
protected:
    // Returns a new object on each call; tests that compare pointers keep it, because LoadData
    // hands back that very object when it has nothing to load.
    std::shared_ptr<data::UserData> Defaults() {
        return std::make_shared<data::UserData>(std::vector<std::shared_ptr<data::SongData>>{}, -1,
                                                0, data::LasSongPlayedData("", -1));
    }
    // A line that holds part somewhere.
    [[nodiscard]] bool Mentions(std::string_view part) const {
        for (const auto& line : log.Lines()) {
            if (line.text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    [[nodiscard]] bool Exists(const std::string& name) const {
        return std::filesystem::exists(dir.File(name));
    }

    // Declared first, so it is destroyed last, after the members that may use the folder.
    datatest::TempDir dir;
    FaultyFileSystem files;
    engine::LogCapture log;
};

}  // namespace

TEST_F(SaveSystemTest, FirstStartUsesTheDefaultsThenTheSaveReadsBackEqual) {
    // Neither nested nor sprout exists yet, so the save has to create both folders.
    SaveSystem saves(dir.Path() + "/nested/sprout", files);
    EXPECT_EQ(saves.DataPath(), dir.Path() + "/nested/sprout/save.dat");
    auto defaults = Defaults();
    EXPECT_EQ(saves.LoadData(defaults), defaults);
    EXPECT_TRUE(log.Contains(dir.Path() + "/nested/sprout"));
    EXPECT_EQ(log.Count(kNoData), 1);
    EXPECT_TRUE(log.ContainsWarning(kNoData));

    auto sample = datatest::Sample();
    ASSERT_TRUE(saves.SaveData(*sample).Ok());
    EXPECT_FALSE(std::filesystem::exists(saves.DataPath() + ".tmp"));
    log.Clear();
    auto loaded = saves.LoadData(defaults);
    EXPECT_NE(loaded, defaults);
    datatest::ExpectSameRecord(*sample, *loaded);
    EXPECT_EQ(log.Count(kNoData), 0);
}

TEST_F(SaveSystemTest, AnUnreadableFileGivesTheDefaultsAndIsKeptAsideNextToEarlierOnes) {
    const auto good = data::SaveFileFormat::Encode(*datatest::Sample());
    std::vector<std::uint8_t> random(300);
    std::mt19937 rng(7);
    for (auto& b : random) {
        b = static_cast<std::uint8_t>(rng());
    }
    std::vector<std::uint8_t> flipped = good;
    // The last byte is 11, the end record; 11 xor 16 gives 27.
    flipped.back() ^= 0x10;  // MessageEnd becomes a record type that does not exist
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string keptAs;
        std::string reason;
    };
    // One after another in one folder: a copy kept earlier may hold older progress.
    const std::vector<Case> damaged = {
        {std::vector<std::uint8_t>(good.begin(), good.begin() + 100), "save.dat.corrupt",
         "unexpected end of stream"},
        {flipped, "save.dat.corrupt.2", "unexpected record type"},
        {random, "save.dat.corrupt.3", "not a serialization stream"},
        {{}, "save.dat.corrupt.4", "unexpected end of stream"},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.keptAs);
        // A new SaveSystem per case acts like a new start of the program, so the next free number
        // must come from the folder, not from memory.
        SaveSystem saves(dir.Path(), files);
        datatest::WriteFile(saves.DataPath(), c.bytes);
        log.Clear();
        auto defaults = Defaults();
        EXPECT_EQ(saves.LoadData(defaults), defaults);
        EXPECT_EQ(log.Count(kNoData), 1);
        EXPECT_TRUE(Mentions(c.reason));
        EXPECT_TRUE(Mentions("kept as " + dir.File(c.keptAs)));
        EXPECT_FALSE(Exists("save.dat"));
        EXPECT_EQ(datatest::ReadFile(dir.File(c.keptAs)), c.bytes);
        // Saved twice, because the first save must not disturb the kept copy and the second must
        // not treat the new good save as corrupt.
        ASSERT_TRUE(saves.SaveData(*defaults).Ok());
        ASSERT_TRUE(saves.SaveData(*defaults).Ok());
        EXPECT_EQ(datatest::ReadFile(dir.File(c.keptAs)), c.bytes);
    }
    EXPECT_EQ(datatest::ReadFile(dir.File("save.dat.corrupt")), damaged[0].bytes);
    EXPECT_FALSE(Exists("save.dat.corrupt.5"));
}

TEST_F(SaveSystemTest, AFileThatCannotBeMovedAsideAtLoadIsMovedByTheNextSave) {
    SaveSystem saves(dir.Path(), files);
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    datatest::WriteFile(saves.DataPath(), bytes);
    // Rename serves both to move the bad file aside and to put a new save in place, so both are
    // blocked.
    files.failAt = Step::Rename;
    auto defaults = Defaults();
    EXPECT_EQ(saves.LoadData(defaults), defaults);
    EXPECT_TRUE(Mentions("not yet kept aside (injected failure)"));
    EXPECT_EQ(log.Count(kNoData), 1);
    // The save must fail instead of overwriting the bytes not yet kept aside.
    EXPECT_FALSE(saves.SaveData(*defaults).Ok());
    EXPECT_EQ(datatest::ReadFile(saves.DataPath()), bytes);
    files.failAt = Step::None;
    ASSERT_TRUE(saves.SaveData(*defaults).Ok());
    EXPECT_EQ(datatest::ReadFile(saves.DataPath() + ".corrupt"), bytes);
    // The move happens once: another save must replace the good file, not set it aside.
    ASSERT_TRUE(saves.SaveData(*defaults).Ok());
    EXPECT_FALSE(Exists("save.dat.corrupt.2"));
}

TEST_F(SaveSystemTest, AFailureAtAnyStepOfTheWriteLeavesThePreviousSave) {
    SaveSystem saves(dir.Path(), files);
    auto previous = datatest::Sample();
    ASSERT_TRUE(saves.SaveData(*previous).Ok());
    auto next = datatest::Sample();
    next->_numGems = 1;
    next->_songsData.clear();
    for (Step step : {Step::CreateDirectories, Step::Open, Step::Write, Step::Flush, Step::Close,
                      Step::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        files.failAt = step;
        platform::IoStatus status = saves.SaveData(*next);
        EXPECT_FALSE(status.Ok());
        EXPECT_EQ(status.error, "injected failure");
        files.failAt = Step::None;
        // The temporary file must be gone after each failure, including those that come after it
        // was opened.
        EXPECT_FALSE(Exists("save.dat.tmp"));
        auto loaded = saves.LoadData(Defaults());
        datatest::ExpectSameRecord(*previous, *loaded);
    }
    // The same record saves once nothing fails, so the earlier errors came from the injected steps
    // and left no lasting state.
    ASSERT_TRUE(saves.SaveData(*next).Ok());
    EXPECT_EQ(saves.LoadData(Defaults())->_numGems, 1);
}

TEST_F(SaveSystemTest, AProcessKilledBeforeTheRenameLeavesThePreviousSave) {
    SaveSystem saves(dir.Path(), files);
    auto previous = datatest::Sample();
    ASSERT_TRUE(saves.SaveData(*previous).Ok());
    auto next = datatest::Sample();
    next->_numGems = 1;
    for (Step step : {Step::Write, Step::Flush, Step::Rename}) {
        files.failAt = step;
        files.dieAtFailure = true;
        // EXPECT_EXIT runs the save in a child process, so _Exit ends that one while its disk
        // changes remain for the parent to load. The switches were set in the parent and must be
        // reset there.
        EXPECT_EXIT((void)saves.SaveData(*next), ::testing::ExitedWithCode(3), "");
        files.failAt = Step::None;
        files.dieAtFailure = false;
        datatest::ExpectSameRecord(*previous, *saves.LoadData(Defaults()));
    }
}

TEST_F(SaveSystemTest, ALeftoverTemporaryFileFromACrashIsHarmless) {
    SaveSystem saves(dir.Path(), files);
    auto previous = datatest::Sample();
    ASSERT_TRUE(saves.SaveData(*previous).Ok());
    datatest::WriteFile(saves.DataPath() + ".tmp", {1, 2, 3});
    datatest::ExpectSameRecord(*previous, *saves.LoadData(Defaults()));
    // A new save overwrites the leftover and renames it away.
    ASSERT_TRUE(saves.SaveData(*previous).Ok());
    EXPECT_FALSE(Exists("save.dat.tmp"));
}
