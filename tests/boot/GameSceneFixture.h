#pragma once

// The game's gameplay scene as the game builds it, on test stand-ins: recorded services and
// haptics, a save in a folder of its own, and two short songs of steady beats, so a level
// loops in seconds.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boot/DataLoader.h"
#include "boot/LevelBot.h"
#include "boot/scenes/GameScenes.h"
#include "data/SaveSystem.h"
#include "engine/audio/AudioClip.h"
#include "engine/loop/Runtime.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/OnsetTrack.h"
#include "gameplay/level/Song.h"
#include "platform/PosixFileSystem.h"
#include "platform/headless/RecordingAnalyticsSdk.h"
#include "platform/headless/RecordingGameServices.h"
#include "platform/headless/RecordingHaptics.h"
#include "ui/screens/UIManager.h"

namespace boottest {

inline constexpr float kFrame = 1.0f / 60.0f;

// A song of `seconds` with a beat every `beat` seconds from the second second on.
inline std::shared_ptr<gameplay::Song> BeatSong(const std::string& name, float seconds,
                                                float beat = 0.75f) {
    std::vector<gameplay::Onset> onsets;
    for (float t = 2.0f; t < seconds - 0.5f; t += beat) {
        onsets.push_back({t, 0.1f, 1.0f});
    }
    auto song = std::make_shared<gameplay::Song>();
    song->_name = name;
    song->_clip = std::make_shared<engine::AudioClip>(name, seconds);
    song->_rythmData = std::make_shared<const gameplay::OnsetTrack>(std::move(onsets));
    return song;
}

class GameScene {
public:
    GameScene() {
        dir = std::filesystem::temp_directory_path() /
              ("sprout-game-scene-" + std::to_string(getpid()) + "-" +
               std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        saves = std::make_unique<data::SaveSystem>(dir.string(), files);
        runtime.GetScreen().SetSize(540, 960);
        catalogue.songs = {BeatSong("Tutorial Tune", 10.0f), BeatSong("Second Song", 10.0f),
                           BeatSong("Locked Song", 10.0f)};
        catalogue.songs[2]->_unlockeableByGems = true;
        catalogue.songs[2]->_price = 500;
        catalogue.tutorialSong = catalogue.songs[0];
        catalogue.initialAvailableSongs = {0, 1};
        catalogue.difficulties = {std::make_shared<gameplay::Difficult>("Easy", 0, 0.8f),
                                  std::make_shared<gameplay::Difficult>("Normal", 1, 1.0f),
                                  std::make_shared<gameplay::Difficult>("Hard", 2, 1.3f)};
    }
    ~GameScene() {
        bot.reset();
        runtime.Scenes().UnloadAll();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    // Builds the gameplay scene (or the preload scene first) and runs its first frame, in which
    // the start-up component hands the record to the coordinator.
    void Load(bool throughPreload = false) {
        boot::GameSceneDevices devices;
        devices.haptics = &haptics;
        devices.gameServices = &services;
        devices.analytics = &analytics;
        devices.saveSystem = withSave ? saves.get() : nullptr;
        devices.catalogue = &catalogue;
        devices.built = [this](boot::GameplaySceneParts& built) {
            parts = std::make_unique<boot::GameplaySceneParts>(built);
        };
        boot::RegisterGameScenes(runtime, devices);
        runtime.Scenes().LoadScene(throughPreload ? boot::kPreloadSceneName
                                                  : boot::kGameplaySceneName);
        runtime.Tick(kFrame);
    }

    [[nodiscard]] ui::UIManager& Coordinator() const { return *parts->uiManager; }
    [[nodiscard]] double Now() const { return runtime.GetTime().TimeSinceStartPrecise(); }

    // A bot on the spawner, once the first level has made it; None taps nothing.
    void Play(boot::LevelBot::Mode mode) {
        if (bot == nullptr) {
            bot = std::make_unique<boot::LevelBot>(runtime, parts->world, mode, 0.0f, 7u);
            bot->Attach();
        }
        bot->SetMode(mode);
    }
    void Frame() {
        if (bot != nullptr) {
            bot->BeforeFrame(kFrame);
        }
        runtime.Tick(kFrame);
    }
    // Frames until the coordinator shows `screens` (or the limit); whether it did.
    bool RunUntil(ui::UIManager::Screens screens, double seconds = 30.0) {
        const double end = Now() + seconds;
        while (Coordinator().Shown() != screens && Now() < end) {
            Frame();
        }
        return Coordinator().Shown() == screens;
    }
    void Run(double seconds) {
        const double end = Now() + seconds - 1e-6;
        while (Now() < end) {
            Frame();
        }
    }

    engine::Runtime runtime;
    platform::PosixFileSystem files;
    std::filesystem::path dir;
    std::unique_ptr<data::SaveSystem> saves;
    bool withSave = true;
    platform::headless::RecordingGameServices services;
    platform::headless::RecordingAnalyticsSdk analytics;
    platform::headless::RecordingHaptics haptics;
    boot::SongCatalogue catalogue;
    std::unique_ptr<boot::GameplaySceneParts> parts;
    std::unique_ptr<boot::LevelBot> bot;
};

}  // namespace boottest
