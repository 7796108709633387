#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/QuickPlayChoice.h"
#include "app/Session.h"
#include "boot/AnimatorControllerLoader.h"
#include "boot/SongCatalogue.h"
#include "boot/prefabs/SettingsScreensBuilder.h"
#include "boot/scenes/GameScenes.h"
#include "data/SaveSystem.h"
#include "engine/core/Event.h"
#include "engine/physics/BoxCollider.h"
#include "platform/AnalyticsSdk.h"
#include "platform/GameServices.h"
#include "platform/PosixFileSystem.h"

namespace boot {
class LevelBot;
}

namespace app {

class LiveSettings;
class SongDropImport;

// The game: the preload scene with its loading screen, then the gameplay scene with every
// screen under the screen coordinator, which opens the main menu or, on the first start, the
// tutorial. The player's record is read from and saved to the data directory. The development
// shortcuts skip the loading screen: `--menu` opens the menu, `--quick-play` a level of one
// song, both through the coordinator.
class GameSession final : public Session {
public:
    struct Start {
        enum class Kind { Boot, Menu, Level } kind = Kind::Boot;
        std::optional<QuickPlayLevel> level;  // for Kind::Level
        bool autoplay = false;
    };

    // The settings reach every level (judging, hit-error bar) and change from the menu's
    // settings screen; they outlive the session.
    // The host's game services (the leaderboard its overlay shows) and its song importer may be
    // none (no data directory): then the leaderboard lives for this run and nothing is imported.
    GameSession(engine::Runtime& runtime, boot::SongCatalogue catalogue, Start start,
                LiveSettings& settings, const std::optional<std::string>& dataDir,
                const std::string& contentDir, platform::GameServices* gameServices = nullptr,
                SongDropImport* songImport = nullptr);
    ~GameSession() override;

    // What the bot does: plays every note (On), taps nothing (Miss) or is gone (Off).
    enum class Autoplay { Off, On, Miss };
    void SetAutoplay(Autoplay autoplay);

    void BeforeFrame(float dtSeconds) override;
    void AfterFrame() override;
    [[nodiscard]] const engine::Material* Sky() const override;

    // Nothing until the gameplay scene is built.
    [[nodiscard]] boot::GameplaySceneParts* Parts() const { return _parts.get(); }
    [[nodiscard]] const boot::SongCatalogue& Catalogue() const { return _catalogue; }
    // The song of the level being played, or nullptr.
    [[nodiscard]] const gameplay::Song* CurrentSong() const;
    [[nodiscard]] std::int32_t Gems() const;
    // The coordinator shows the main menu now (under the loading screen until it has faded).
    [[nodiscard]] bool MenuShown() const;
    // The gameplay scene is there and the preload scene with its loading screen is gone.
    [[nodiscard]] bool LoadingGone() const;
    // A quick level not yet set up, or a start count running.
    [[nodiscard]] bool Counting() const;
    // The level was lost: the results (or the win screen) are up.
    [[nodiscard]] bool LevelLost() const;
    // The hit area's judging box in the world, which the band's picture covers.
    [[nodiscard]] engine::Bounds HitBox() const;

private:
    void Built(boot::GameplaySceneParts& parts);
    // A song dropped on the window joined the library: the menu lists it, playable at once.
    void HandleSongAdded(const std::string& name);
    void StartQuickLevel();

    engine::Runtime& _runtime;
    boot::SongCatalogue _catalogue;
    Start _start;
    LiveSettings& _settings;
    platform::PosixFileSystem _files;
    std::unique_ptr<data::SaveSystem> _saveSystem;
    std::string _contentDir;
    std::optional<std::string> _dataDir;
    std::unique_ptr<platform::GameServices> _ownGameServices;
    std::unique_ptr<platform::AnalyticsSdk> _analytics;
    boot::AnimatorControllers _animators;
    std::unique_ptr<boot::GameplaySceneParts> _parts;
    std::unique_ptr<boot::LevelBot> _bot;
    boot::prefabs::SettingsScreens _settingsScreens;
    engine::ScopedConnection _settingsChanges, _settingsBack, _levelSettings, _songAdded;
    Autoplay _autoplay = Autoplay::Off;
    bool _levelStarted = false;
};

}  // namespace app
