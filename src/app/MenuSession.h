#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/Session.h"
#include "boot/SongCatalogue.h"
#include "boot/prefabs/MainMenuPrefab.h"
#include "boot/prefabs/SettingsScreensBuilder.h"
#include "engine/core/Event.h"
#include "engine/fx/Material.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/level/Difficult.h"
#include "platform/PosixFileSystem.h"

namespace data {
class SaveSystem;
class SongData;
class UserData;
}  // namespace data
namespace engine {
class Runtime;
}
namespace gameplay {
struct Song;
}
namespace platform {
class Haptics;
}
namespace services {
class PlatformServiceController;
}

namespace app {

class LiveSettings;
class QuickPlaySession;
class SongDropImport;
struct AppOptions;

// `sprout --menu`: the main menu on the player's record from the data directory (save.dat, or a
// fresh record), saved whenever a purchase or an unlock changes it; the song the player chooses
// starts quick play of it. Until the screen coordinator runs the game's whole flow.
class MenuSession final : public Session {
public:
    // The gems of a fresh record.
    static constexpr std::int32_t kInitialGems = 10000;

    // Nothing, with a reason, when there is no song to show. The leaderboard control opens
    // `services`' leaderboard; a song `songImport` adds to the library joins the list.
    static std::unique_ptr<MenuSession> Make(
        engine::Runtime& runtime, const AppOptions& options, const std::string& contentDir,
        LiveSettings& settings, std::string& error,
        services::PlatformServiceController* services = nullptr,
        SongDropImport* songImport = nullptr);
    ~MenuSession() override;

    void BeforeFrame(float dtSeconds) override;
    void AfterFrame() override;
    void DrawOverlay(platform::desktop::Painter& painter, engine::Runtime& runtime,
                     float framesPerSecond) override;
    [[nodiscard]] const engine::Material* Sky() const override;

    [[nodiscard]] const boot::prefabs::MainMenu& Menu() const { return _menu; }
    [[nodiscard]] const data::UserData& Record() const { return *_record; }
    [[nodiscard]] const gameplay::GemsController& Wallet() const { return _wallet; }
    // The level of the chosen song, once one was chosen.
    [[nodiscard]] QuickPlaySession* Level() const { return _level.get(); }

    // The record made for a first start: the catalogue's songs in order, those the catalogue
    // makes available at first start available, kInitialGems gems, nothing played.
    [[nodiscard]] static std::shared_ptr<data::UserData> DefaultRecord(
        const boot::SongCatalogue& catalogue);
    // Adds a fresh record for each song past the end of the record's list (a song added to the
    // catalogue or the library since the save), so songs and records pair by index.
    static void AddMissingSongs(data::UserData& record, const boot::SongCatalogue& catalogue);

private:
    MenuSession(engine::Runtime& runtime, boot::SongCatalogue catalogue, std::string contentDir,
                std::optional<std::string> dataDir, LiveSettings& settings, bool autoplay,
                services::PlatformServiceController* services, SongDropImport* songImport);

    // A song joined the player's library: the list gets it (or its new chart, when a song of
    // that name was imported again).
    void HandleSongAdded(const std::string& name);

    void HandleStart(const gameplay::Difficult* difficult, const gameplay::Song* song,
                     data::SongData* songData);
    // What a purchase or an unlock changes, to notice one without a hook in the menu.
    [[nodiscard]] std::int64_t ProgressStamp() const;
    void Save();

    engine::Runtime& _runtime;
    boot::SongCatalogue _catalogue;
    std::string _contentDir;
    std::optional<std::string> _dataDir;
    LiveSettings& _settings;
    platform::Haptics& _haptics;
    bool _autoplay;
    platform::PosixFileSystem _files;
    std::unique_ptr<data::SaveSystem> _saves;
    std::shared_ptr<data::UserData> _record;
    gameplay::GemsController _wallet{0};
    boot::prefabs::MainMenu _menu;
    // Opened from the menu's settings control; "Back" returns to the menu.
    boot::prefabs::SettingsScreens _settingsScreens;
    engine::ScopedConnection _settingsChanges;
    engine::ScopedConnection _levelSettings;  // the level following the settings
    engine::ScopedConnection _onStart;
    engine::ScopedConnection _onSongAdded;
    engine::Material _sky;
    std::int64_t _savedStamp = 0;
    std::shared_ptr<gameplay::Song> _chosenSong;
    std::optional<gameplay::Difficult> _chosenDifficult;
    std::unique_ptr<QuickPlaySession> _level;
};

}  // namespace app
