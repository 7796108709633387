// The whole game from the command line, `sprout --headless --script FILE` with no level asked
// for: boot, loading screen, tutorial or menu, levels, results, wins and continues, each run on
// a data directory of its own; what was saved is read back with `sprout-save dump`.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ScriptRunFixture.h"
#include "data/LasSongPlayedData.h"
#include "data/SaveSystem.h"
#include "data/SongData.h"
#include "data/UserData.h"
#include "platform/PosixFileSystem.h"

namespace {

namespace fs = std::filesystem;

class GameFlow : public apptest::ScriptRunFixture {
protected:
    int Sprout(const std::string& script, std::vector<std::string> extra = {}) {
        std::vector<std::string> flags = {"--window-size", "135x240",    "--content-dir",
                                          Content(),       "--data-dir", data.string()};
        flags.insert(flags.end(), extra.begin(), extra.end());
        return Run(script, std::move(flags));
    }

    // `sprout-save dump` of the save file, as JSON.
    nlohmann::json Dump() {
        const std::string command =
            std::string(SPROUT_SAVE_TOOL) + " dump '" + (data / "save.dat").string() + "'";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::string out;
        char buffer[4096];
        while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
            out += buffer;
        }
        return nlohmann::json::parse(out, nullptr, false);
    }

    // A player who has played the tutorial: one start counted, the catalogue's songs to come.
    void SaveAfterTutorial() {
        platform::PosixFileSystem files;
        data::SaveSystem saves(data.string(), files);
        const data::UserData record({}, 1, 10000, data::LasSongPlayedData("", -1.0f));
        ASSERT_TRUE(saves.SaveData(record).Ok());
    }

    static const nlohmann::json* Song(const nlohmann::json& dump, const std::string& name) {
        for (const nlohmann::json& song : dump["_songsData"]) {
            if (song["_name"] == name) {
                return &song;
            }
        }
        return nullptr;
    }

    static nlohmann::json State(const std::string& file) {
        return nlohmann::json::parse(std::ifstream(file), nullptr, false);
    }
};

TEST_F(GameFlow, TheFirstStartPlaysTheTutorialAndCountsTheStartOnceItIsDone) {
    ASSERT_EQ(Sprout("first-start.script"), 0) << errors;
    const nlohmann::json dump = Dump();
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["_timesPlayed"], 1);
    const nlohmann::json* tutorial = Song(dump, "First Sprout");
    ASSERT_NE(tutorial, nullptr);
    // Played: its level's best score at the tutorial's difficulty is in the record (a song's
    // own play count is for choices in the menu).
    EXPECT_GT((*tutorial)["_highscores"][1].get<float>(), 0.0f) << tutorial->dump();
    EXPECT_EQ(dump["_numGems"], 10000);
    // One launch event per start.
    std::ifstream analytics(data / "analytics.jsonl");
    int launches = 0;
    for (std::string line; std::getline(analytics, line);) {
        launches += line.find("Game Launched") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(launches, 1);
}

TEST_F(GameFlow, ASecondStartOpensTheMenuNotTheTutorial) {
    ASSERT_EQ(Sprout("first-start.script"), 0) << errors;
    ASSERT_EQ(Sprout("second-start.script"), 0) << errors;
    EXPECT_EQ(Dump()["_timesPlayed"], 2);
}

TEST_F(GameFlow, AWonLevelPaysItsRewardIntoTheCounterAndTheSave) {
    SaveAfterTutorial();
    ASSERT_EQ(Sprout("win-pays.script"), 0) << errors;
    const nlohmann::json won = State("win-pays-win.json");
    const nlohmann::json menu = State("win-pays-menu.json");
    ASSERT_FALSE(won.is_discarded());
    ASSERT_FALSE(menu.is_discarded());
    EXPECT_GE(won["loopCount"].get<int>(), 1);
    // The bot's gems picked up during the level come on top of the reward.
    EXPECT_GE(menu["gems"].get<int>(), 10000 + 50);
    EXPECT_EQ(Dump()["_numGems"], menu["gems"]);
    // Leaving the level reported the total to the local leaderboard.
    EXPECT_TRUE(fs::exists(data / "leaderboard.json"));
}

TEST_F(GameFlow, AContinueByAdCountsDownAndPlaysOnWithFullHealth) {
    SaveAfterTutorial();
    ASSERT_EQ(Sprout("continue-by-ad.script", {"--ads", "fill"}), 0) << errors;
    const nlohmann::json lost = State("continue-by-ad-lost.json");
    const nlohmann::json playing = State("continue-by-ad-playing.json");
    EXPECT_EQ(lost["health"], 0);
    EXPECT_EQ(playing["health"], 100);
    EXPECT_EQ(playing["song"], "First Sprout");
    EXPECT_GE(playing["score"].get<float>(), lost["score"].get<float>());
}

TEST_F(GameFlow, WithoutAnAdToShowTheContinueFailsQuietlyAndTheCountdownStillEnds) {
    SaveAfterTutorial();
    EXPECT_EQ(Sprout("continue-no-fill.script", {"--ads", "nofill"}), 0) << errors;
}

}  // namespace
