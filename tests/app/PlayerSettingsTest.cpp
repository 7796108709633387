// The player's settings reach a run: the file in the data folder, with the offset flag over it.
#include "app/PlayerSettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/DesktopHost.h"
#include "app/LiveSettings.h"
#include "app/QuickPlaySession.h"
#include "boot/prefabs/GameplayScreenBuilder.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "gameplay/judging/HitArea.h"
#include "platform/desktop/ScreenEffects.h"
#include "platform/desktop/ScreenHaptics.h"
#include "ui/screens/HitErrorBarUI.h"

namespace {

// A folder of its own for each test, made on construction and deleted with its contents on
// destruction. Keep the object alive for the whole test: settings.json and anything put beside it
// go when it leaves scope.
struct DataFolder {
    std::string path;
    DataFolder() {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string. If
        // no folder can be made, path stays empty.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sprout-settings-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~DataFolder() {
        // Passing an error_code makes remove_all report a failed delete there instead of throwing
        // out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // The stream is a temporary, so the text is flushed and the file closed by the end of the
    // statement, before a test loads it. Each call replaces the earlier content.
    void Write(const std::string& text) const { std::ofstream(path + "/settings.json") << text; }
    [[nodiscard]] std::string Read(const std::string& name) const {
        // A missing file reads as an empty string, so a match against non-empty text also proves
        // that the file exists.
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

    // Same file, now with the flag set: the offset goes from 40 to -12 while reduced_motion still
    // comes from the file.
    options.audioOffsetMs = -12.0;
    settings = app::LoadPlayerSettings(options);
    EXPECT_EQ(settings.audioOffsetMs, -12.0);
    EXPECT_TRUE(settings.reducedMotion);
    EXPECT_EQ(dir.Read("settings.json"), text);  // the override is not kept
}

TEST(PlayerSettings, ADamagedFileGivesTheDefaultsOnceAndIsKeptAside) {
    DataFolder dir;
    // The text stops right after the colon, so it fails as JSON before any value can be looked at.
    dir.Write("{\"audio_offset_ms\": ");
    // The capture has to exist before the first load, and it spans both loads, so the count of one
    // at the end covers the two together.
    engine::LogCapture log;
    app::AppOptions options;
    options.dataDir = dir.path;
    EXPECT_EQ(app::LoadPlayerSettings(options), data::Settings{});
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
    // rfind with position 0 can only match at the start, so this checks the beginning of the
    // message and leaves its ending free.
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
    // Both values are tried because one of them could equal the default: a host that ignored the
    // settings would still fail the other pass.
    for (const bool atTapTime : {true, false}) {
        data::Settings settings;
        settings.judgeAtTapTime = atTapTime;
        settings.musicVolume = 0.3f;
        std::string error;
        int exitCode = -1;
        auto host = app::DesktopHost::Open(options, error, exitCode, {}, settings);
        ASSERT_NE(host, nullptr) << error;
        // A cast to a reference throws if the session is of another type, so the test fails here
        // and never goes on with a null pointer.
        auto& session = dynamic_cast<app::QuickPlaySession&>(host->GetSession());
        EXPECT_EQ(session.Scene().hitArea->_judgeAtTapTime, atTapTime);
        EXPECT_EQ(host->GetRuntime().GetAudio().VolumeScale(), 0.3f);
    }
}

TEST(PlayerSettings, AChangeIsKeptInTheFileButTheOffsetFlagOnlyOnceThePlayerSetsTheOffset) {
    DataFolder dir;
    // later_field is searched for in the raw text after the save, so Keep must carry it over from
    // the old file.
    dir.Write("{\"audio_offset_ms\": 40, \"later_field\": 3}");
    app::AppOptions options;
    options.dataDir = dir.path;
    options.audioOffsetMs = -12.0;
    app::PlayerSettings kept(options);
    // This copy already holds the flag's -12, so the first Keep receives an offset the player
    // never chose. It has to save the new volume and still leave 40 in the file.
    data::Settings changed = kept.Current();
    changed.musicVolume = 0.5f;
    ASSERT_TRUE(kept.Keep(changed).Ok());
    EXPECT_EQ(kept.Current().audioOffsetMs, -12.0);  // still this run's
    // Options without the flag, so that loading shows what the file itself holds.
    app::AppOptions plain;
    plain.dataDir = dir.path;
    data::Settings inFile = app::LoadPlayerSettings(plain);
    EXPECT_EQ(inFile.audioOffsetMs, 40.0);
    EXPECT_EQ(inFile.musicVolume, 0.5f);
    EXPECT_NE(dir.Read("settings.json").find("\"later_field\": 3"), std::string::npos);

    // 7 differs from the -12 in use, which marks it as the player's own choice, and this time the
    // offset is written.
    changed.audioOffsetMs = 7.0;
    ASSERT_TRUE(kept.Keep(changed).Ok());
    EXPECT_EQ(app::LoadPlayerSettings(plain).audioOffsetMs, 7.0);
}

TEST(PlayerSettings, WithoutADataFolderAChangeSaysItCannotBeKept) {
    // No variable that could name a data folder, for this test only.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "SPROUT_DATA_DIR"}) {
        const char* value = std::getenv(name);
        // The value is copied before unsetenv can invalidate getenv's pointer. nullopt records a
        // variable that was not set, as distinct from one set to an empty string.
        saved.emplace_back(name,
                           value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        ::unsetenv(name);
    }
    app::PlayerSettings kept(app::AppOptions{});
    data::Settings changed;
    changed.reducedMotion = true;
    const platform::IoStatus status = kept.Keep(changed);
    EXPECT_FALSE(status.Ok());
    EXPECT_EQ(status.error, "no data folder to keep settings.json in");
    EXPECT_TRUE(kept.Current().reducedMotion);  // this run still uses it
    // The checks above are all EXPECT, which carry on after a failure. An ASSERT there would
    // return early and leave later tests without these variables.
    for (const auto& [name, value] : saved) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        }
    }
}

TEST(LiveSettings, AChangeReachesTheSoundTheEffectsAndTheHapticsAtOnceAndIsToldOnce) {
    engine::AudioSystem audio;
    platform::desktop::ScreenEffects effects;
    platform::desktop::ScreenHaptics screenHaptics(effects);
    data::Settings initial;
    initial.haptics = false;
    initial.effectsVolume = 0.4f;
    // Constructing it already applies the initial settings, which the next two checks confirm
    // before any change is made.
    app::LiveSettings live(initial, {audio, nullptr, &effects, screenHaptics});
    EXPECT_FALSE(screenHaptics.HapticsEnabled());
    EXPECT_EQ(audio.VolumeScale(engine::AudioBus::Effects), 0.4f);

    // Declared before the connection, so the list the callback writes to outlives it.
    std::vector<data::Settings> told;
    const engine::ScopedConnection c =
        live.OnChanged.Connect([&told](const data::Settings& s) { told.push_back(s); });
    data::Settings changed = live.Current();
    changed.musicVolume = 0.2f;
    changed.reducedMotion = true;
    live.Change(changed);
    live.Change(changed);  // the same again: nothing to tell
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], changed);
    EXPECT_EQ(audio.VolumeScale(engine::AudioBus::Music), 0.2f);
    EXPECT_TRUE(effects.ReducedMotion());

    // The switch the game's haptics go through is the setting: turning it on is a change.
    live.Haptics().SetHapticsEnabled(true);
    // One call on the switch must show in three places: the haptics underneath, a second
    // notification, and the current settings.
    EXPECT_TRUE(screenHaptics.HapticsEnabled());
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told[1].haptics);
    EXPECT_TRUE(live.Current().haptics);
}

TEST(PlayerSettings, TheHostsLevelFollowsTheSettingsAsTheyChange) {
    const char* build = std::getenv("SPROUT_BUILD_DIR");
    app::AppOptions options;
    options.quickPlaySong = "Rain Garden";
    options.headless = true;
    options.contentDir = build != nullptr ? std::string(build) + "/content" : "";
    options.windowWidth = 135;
    options.windowHeight = 240;
    data::Settings settings;
    settings.hitErrorBar = true;
    settings.haptics = false;
    std::string error;
    int exitCode = -1;
    auto host = app::DesktopHost::Open(options, error, exitCode, {}, settings);
    ASSERT_NE(host, nullptr) << error;
    auto& session = dynamic_cast<app::QuickPlaySession&>(host->GetSession());
    // The reference is taken once and read again after the change, so the bar already in the
    // running level has to be switched off, with no new level opened.
    engine::GameObject& bar = session.Screen().hitErrorBar->GetGameObject();
    EXPECT_TRUE(bar.ActiveSelf());
    EXPECT_FALSE(host->Settings().Haptics().HapticsEnabled());
    // Change takes a whole Settings, so the edit is made on the values the host was opened with,
    // and haptics stays off.
    settings.hitErrorBar = false;
    settings.judgeAtTapTime = false;
    host->Settings().Change(settings);
    EXPECT_FALSE(bar.ActiveSelf());
    EXPECT_FALSE(session.Scene().hitArea->_judgeAtTapTime);
}
