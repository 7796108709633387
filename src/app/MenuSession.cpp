/*
 * Runs the main menu on the player's record and, once a song is chosen, one quick-play level in
 * its place. The constructor loads or makes the record, pads it to the catalogue's length and
 * connects the menu, settings and import events. HandleStart just notes the choice; AfterFrame
 * then saves and builds the level. Songs and their records pair by index, so both lists must grow
 * together and in the same order. While the session runs the gem count lives in the wallet, and
 * Save copies it back to the record.
 */
#include "app/MenuSession.h"

#include <utility>

#include "app/AppOptions.h"
#include "app/LiveSettings.h"
#include "app/QuickPlayChoice.h"
#include "app/QuickPlaySession.h"
#include "app/SongDropImport.h"
#include "boot/prefabs/GameplayScreenBuilder.h"
#include "data/SaveSystem.h"
#include "data/UserData.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/ui/Button.h"
#include "gameplay/judging/HitArea.h"
#include "platform/DataDirectory.h"
#include "services/PlatformServiceController.h"
#include "ui/menu/MainMenuUIController.h"
#include "ui/menu/SongChoser.h"
#include "ui/menu/WalletUI.h"
#include "ui/screens/HitErrorBarUI.h"
#include "ui/settings/SettingsScreen.h"

namespace app {

std::unique_ptr<MenuSession> MenuSession::Make(engine::Runtime& runtime, const AppOptions& options,
                                               const std::string& contentDir,
                                               LiveSettings& settings, std::string& error,
                                               services::PlatformServiceController* services,
                                               SongDropImport* songImport) {
    boot::SongCatalogue catalogue = LoadPlayableCatalogue(contentDir, options);
    if (catalogue.songs.empty()) {
        error = "the catalogue at " + contentDir + " has no song to show in the menu";
        return nullptr;
    }
    return std::unique_ptr<MenuSession>(
        new MenuSession(runtime, std::move(catalogue), contentDir,
                        platform::DataDirectory::Resolve(options.dataDir), settings,
                        options.autoplay, services, songImport));
}

MenuSession::MenuSession(engine::Runtime& runtime, boot::SongCatalogue catalogue,
                         std::string contentDir, std::optional<std::string> dataDir,
                         LiveSettings& liveSettings, bool autoplay,
                         services::PlatformServiceController* services, SongDropImport* songImport)
    : _runtime(runtime),
      _catalogue(std::move(catalogue)),
      _contentDir(std::move(contentDir)),
      _dataDir(std::move(dataDir)),
      _settings(liveSettings),
      _haptics(liveSettings.Haptics()),
      _autoplay(autoplay) {
    std::shared_ptr<data::UserData> defaults = DefaultRecord(_catalogue);
    if (_dataDir) {
        _saves = std::make_unique<data::SaveSystem>(*_dataDir, _files);
        _record = _saves->LoadData(defaults);
    } else {
        _record = defaults;
    }
    // A loaded save may hold fewer songs than the catalogue has now. The lists have to match
    // before the controller below gets them both.
    AddMissingSongs(*_record, _catalogue);
    _wallet._numGems.Set(_record->_numGems);

    boot::prefabs::MainMenuSettings settings;
    for (const auto& difficult : _catalogue.difficulties) {
        settings.difficulties.push_back(*difficult);
    }
    // This is the LiveSettings switch, not the platform's device, so a toggle in the menu passes
    // through Change and raises OnChanged.
    settings.haptics = &_haptics;
    _menu = boot::prefabs::BuildMainMenu(_runtime, settings);
    boot::prefabs::DaySky(_sky);
    _menu.wallet->Watch(_wallet);
    // Stays an empty function when there are no services.
    std::function<void()> showLeaderboard;
    if (services != nullptr) {
        showLeaderboard = [services] { services->ShowLeaderBoard(); };
    }
    _menu.controller->Initialize(*_record, _catalogue.songs, _wallet, _catalogue.tutorialSong,
                                 std::move(showLeaderboard));
    if (songImport != nullptr) {
        _onSongAdded = songImport->OnSongAdded.Connect(
            [this](const std::string& name) { HandleSongAdded(name); });
    }
    _onStart = _menu.controller->OnStartLevelButtonPressed.Connect(
        [this](const gameplay::Difficult* d, const gameplay::Song* s, data::SongData* r) {
            HandleStart(d, s, r);
        });
    _settingsScreens = boot::prefabs::BuildSettingsScreens(_runtime);
    ui::SettingsScreen& settingsScreen = *_settingsScreens.settings;
    _settingsChanges = settingsScreen.OnSettingsChanged.Connect(
        [this](const data::Settings& changed) { _settings.Change(changed); });
    (void)settingsScreen.OnBack.Connect([&settingsScreen] { settingsScreen.Hide(); });
    _menu.settingsButton->AddListener(
        [this, &settingsScreen] { settingsScreen.Show(_settings.Current(), _settings.Notice()); });
    _menu.controller->Show();
    // The baseline is taken after loading and padding, so the first AfterFrame does not save an
    // untouched record. Entries added for new songs reach the disk with the next save.
    _savedStamp = ProgressStamp();
}

MenuSession::~MenuSession() {
    // _level is declared last and so is destroyed before _levelSettings, whose callback holds
    // references into the level. Disconnecting here keeps a settings change during teardown from
    // reaching a level that is already gone.
    _levelSettings = {};
}

std::shared_ptr<data::UserData> MenuSession::DefaultRecord(const boot::SongCatalogue& catalogue) {
    auto record =
        std::make_shared<data::UserData>(std::vector<std::shared_ptr<data::SongData>>{}, -1,
                                         kInitialGems, data::LasSongPlayedData("", -1.0f));
    AddMissingSongs(*record, catalogue);
    for (const std::int32_t i : catalogue.initialAvailableSongs) {
        // The sign is tested before the cast, since a negative index would turn into a huge
        // unsigned one. Indices outside the list are skipped.
        if (i >= 0 && static_cast<std::size_t>(i) < record->_songsData.size()) {
            record->_songsData[static_cast<std::size_t>(i)]->_avaiable = true;
        }
    }
    return record;
}

void MenuSession::AddMissingSongs(data::UserData& record, const boot::SongCatalogue& catalogue) {
    // Starts at the first song without a record: with 3 records and 5 songs it appends entries for
    // songs 3 and 4, both locked. Existing records stay untouched, and nothing happens when the
    // record is already as long as the catalogue.
    for (std::size_t i = record._songsData.size(); i < catalogue.songs.size(); ++i) {
        const gameplay::Song& song = *catalogue.songs[i];
        record._songsData.push_back(
            std::make_shared<data::SongData>(song._name, std::make_shared<data::Highscores>(), 0.0f,
                                             false, 0, song._unlockeableByGems, song._price));
    }
}

void MenuSession::HandleSongAdded(const std::string& name) {
    if (!_dataDir) {
        return;
    }
    // Read as the menu's own songs were, so a library song is probed alike.
    AppOptions options;
    options.dataDir = _dataDir;
    const boot::SongCatalogue loaded = LoadPlayableCatalogue(_contentDir, options);
    std::shared_ptr<gameplay::Song> fresh = loaded.FindSong(name);
    if (fresh == nullptr) {
        engine::Log::WarningFormat("sprout: the library has no song \"%s\" to list", name.c_str());
        return;
    }
    // Overwriting the Song in place keeps its address and its index, so the pairing with its
    // record holds and HandleStart still finds it by pointer.
    if (std::shared_ptr<gameplay::Song> listed = _catalogue.FindSong(name)) {
        *listed = *fresh;  // imported again: the entry plays the new chart
        return;
    }
    // The song joins the catalogue first, because AddMissingSongs appends records up to the
    // catalogue's length. The new record is then the last one, and unlocking it alters the stamp,
    // so AfterFrame saves it.
    _catalogue.songs.push_back(fresh);
    AddMissingSongs(*_record, _catalogue);
    // The player's own song: playable at once, not behind a price or an ad.
    _record->_songsData.back()->_avaiable = true;
    _menu.songChooser->AddSong(fresh, _record->_songsData.back());
}

std::int64_t MenuSession::ProgressStamp() const {
    // Folds the gems and each song's lock into one number, adding 1 for an available song and 2
    // for a locked or null one. With 10 gems, one available song and one locked: 10 * 3 + 1 = 31,
    // then 31 * 3 + 2 = 95. Buying the second for 6 gems gives 4 * 3 + 1 = 13, then 13 * 3 + 1 =
    // 40. Play counts are not part of it.
    std::int64_t stamp = _wallet._numGems.Value();
    for (const auto& song : _record->_songsData) {
        stamp = stamp * 3 + (song != nullptr && song->_avaiable ? 1 : 2);
    }
    return stamp;
}

void MenuSession::Save() {
    _record->_numGems = _wallet._numGems.Value();
    // Updated before the write is tried, so a failing disk or a missing data directory does not
    // make AfterFrame save again every frame. The next attempt comes with the next change or level
    // start.
    _savedStamp = ProgressStamp();
    // _saves exists exactly when _dataDir has a value, which is what lets the code below
    // dereference _dataDir.
    if (_saves == nullptr) {
        return;
    }
    if (const platform::IoStatus made = _files.CreateDirectories(*_dataDir); !made.Ok()) {
        engine::Log::WarningFormat("sprout: cannot make the data folder: %s", made.error.c_str());
        return;
    }
    if (const platform::IoStatus saved = _saves->SaveData(*_record); !saved.Ok()) {
        engine::Log::WarningFormat("sprout: the progress was not saved: %s", saved.error.c_str());
    }
}

void MenuSession::HandleStart(const gameplay::Difficult* difficult, const gameplay::Song* song,
                              data::SongData* /*songData*/) {
    // Presses after the level is made are ignored. Of two presses before AfterFrame runs, the
    // later one wins.
    if (difficult == nullptr || song == nullptr || _level != nullptr) {
        return;
    }
    // The menu hands over a raw pointer; the search finds the shared_ptr that owns the song, so
    // the level can share ownership of it.
    for (const auto& s : _catalogue.songs) {
        if (s.get() == song) {
            _chosenSong = s;
        }
    }
    _chosenDifficult = *difficult;
}

void MenuSession::BeforeFrame(float dtSeconds) {
    if (_level != nullptr) {
        _level->BeforeFrame(dtSeconds);
    }
}

void MenuSession::AfterFrame() {
    // Once a level exists it takes over the frame: the stamp is no longer checked and no second
    // level is made.
    if (_level != nullptr) {
        _level->AfterFrame();
        return;
    }
    if (ProgressStamp() != _savedStamp) {
        Save();
    }
    if (_chosenSong != nullptr && _chosenDifficult) {
        // Made after the frame, not inside the press that chose it.
        _menu.controller->Hide();
        Save();  // the play count went up
        _level = std::make_unique<QuickPlaySession>(_runtime, _chosenSong, *_chosenDifficult,
                                                    _autoplay, _haptics, _contentDir);
        // Both point into the level and are captured by the callback below, so that connection
        // must be dropped before the level goes. The bar may be null, which ApplyToLevel accepts.
        gameplay::HitArea& hitArea = *_level->Scene().hitArea;
        ui::HitErrorBarUI* bar = _level->Screen().hitErrorBar;
        ApplyToLevel(_settings.Current(), hitArea, bar);
        _levelSettings =
            _settings.OnChanged.Connect([&hitArea, bar](const data::Settings& changed) {
                ApplyToLevel(changed, hitArea, bar);
            });
    }
}

void MenuSession::DrawOverlay(platform::desktop::Painter& painter, engine::Runtime& runtime,
                              float framesPerSecond) {
    if (_level != nullptr) {
        _level->DrawOverlay(painter, runtime, framesPerSecond);
    }
}

const engine::Material* MenuSession::Sky() const {
    // The level's sky replaces the menu's from the moment the level exists.
    return _level != nullptr ? _level->Sky() : &_sky;
}

}  // namespace app
