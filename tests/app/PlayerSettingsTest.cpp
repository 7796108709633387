// The player's settings reach a run: the file in the data folder, with the offset flag over it.
#include "app/PlayerSettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/DesktopHost.h"
#include "app/GameSession.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "gameplay/judging/HitArea.h"

namespace {

struct DataFolder {
    std::string path;
    DataFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sprout-settings-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~DataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    void Write(const std::string& text) const { std::ofstream(path + "/settings.json") << text; }
    [[nodiscard]] std::string Read(const std::string& name) const {
        std::ifstream in(path + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}  // namespace

TEST(PlayerSettings, TheFileGivesTheSettingsAndTheOffsetFlagOverridesItForOneRunOnly) {
    DataFolder dir;
    const std::string text =
        "{\"audio_offset_ms\": 40, \"judge_at_tap_time\": false, \"reduced_motion\": true}";
    dir.Write(text);
    app::AppOptions options;
    options.dataDir = dir.path;
    data::Settings settings = app::LoadPlayerSettings(options);
    EXPECT_EQ(settings.audioOffsetMs, 40.0);
    EXPECT_FALSE(settings.judgeAtTapTime);
    EXPECT_TRUE(settings.reducedMotion);

    options.audioOffsetMs = -12.0;
    settings = app::LoadPlayerSettings(options);
    EXPECT_EQ(settings.audioOffsetMs, -12.0);
    EXPECT_TRUE(settings.reducedMotion);
    EXPECT_EQ(dir.Read("settings.json"), text);  // the override is not kept
}

TEST(PlayerSettings, ADamagedFileGivesTheDefaultsOnceAndIsKeptAside) {
    DataFolder dir;
    dir.Write("{\"audio_offset_ms\": ");
    engine::LogCapture log;
    app::AppOptions options;
    options.dataDir = dir.path;
    EXPECT_EQ(app::LoadPlayerSettings(options), data::Settings{});
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text.rfind("settings.json cannot be used (not valid JSON)", 0), 0u);
    EXPECT_EQ(dir.Read("settings.json.corrupt"), "{\"audio_offset_ms\": ");
    EXPECT_EQ(app::LoadPlayerSettings(options), data::Settings{});
    EXPECT_EQ(log.Lines().size(), 1u);  // nothing left to complain about
}

TEST(PlayerSettings, TheHostHandsThemToTheJudgingAndTheSound) {
    const char* build = std::getenv("SPROUT_BUILD_DIR");
    app::AppOptions options;
    options.quickPlaySong = "Rain Garden";
    options.headless = true;
    options.contentDir = build != nullptr ? std::string(build) + "/content" : "";
    options.windowWidth = 135;
    options.windowHeight = 240;
    for (const bool atTapTime : {true, false}) {
        data::Settings settings;
        settings.judgeAtTapTime = atTapTime;
        settings.musicVolume = 0.3f;
        std::string error;
        int exitCode = -1;
        auto host = app::DesktopHost::Open(options, error, exitCode, {}, settings);
        ASSERT_NE(host, nullptr) << error;
        auto& session = dynamic_cast<app::GameSession&>(host->GetSession());
        ASSERT_NE(session.Parts(), nullptr);
        EXPECT_EQ(session.Parts()->world.hitArea->_judgeAtTapTime, atTapTime);
        EXPECT_EQ(host->GetRuntime().GetAudio().VolumeScale(), 0.3f);
    }
}
