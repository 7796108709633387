#include "app/GameSession.h"

#include "app/LiveSettings.h"
#include "app/SongDropImport.h"
#include "app/WorldLook.h"
#include "boot/DataLoader.h"
#include "boot/LevelBot.h"
#include "data/SongData.h"
#include "data/UserData.h"
#include "data/UserDataController.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/GameManager.h"
#include "platform/DataDirectory.h"
#include "platform/JsonLinesAnalytics.h"
#include "platform/headless/RecordingAnalyticsSdk.h"
#include "platform/headless/RecordingGameServices.h"
#include "ui/menu/MainMenuUIController.h"
#include "ui/menu/SongChoser.h"
#include "ui/menu/SongUI.h"
#include "ui/screens/GameplayUIController.h"
#include "ui/screens/GemsUI.h"
#include "ui/screens/HitErrorBarUI.h"
#include "ui/screens/UIManager.h"
#include "ui/settings/OffsetCalibrationScreen.h"
#include "ui/settings/SettingsScreen.h"

namespace app {

namespace {
// The bot's timing error: about what a steady player manages.
constexpr float kBotSigmaSeconds = 0.02f;
constexpr std::uint32_t kBotSeed = 0x5eedu;
}  // namespace

GameSession::GameSession(engine::Runtime& runtime, boot::SongCatalogue catalogue, Start start,
                         LiveSettings& settings, const std::optional<std::string>& dataDir,
                         const std::string& contentDir, platform::GameServices* gameServices,
                         SongDropImport* songImport)
    : _runtime(runtime),
      _catalogue(std::move(catalogue)),
      _start(std::move(start)),
      _settings(settings),
      _contentDir(contentDir),
      _dataDir(dataDir) {
    if (const auto dir = platform::DataDirectory::Resolve(dataDir)) {
        _saveSystem = std::make_unique<data::SaveSystem>(*dir, _files);
        _analytics = std::make_unique<platform::JsonLinesAnalytics>(*dir);
    } else {
        // Nowhere to keep anything: the game plays, and forgets when it ends.
        _analytics = std::make_unique<platform::headless::RecordingAnalyticsSdk>();
    }
    if (gameServices == nullptr) {
        _ownGameServices = std::make_unique<platform::headless::RecordingGameServices>();
        gameServices = _ownGameServices.get();
    }
    if (songImport != nullptr) {
        _songAdded = songImport->OnSongAdded.Connect(
            [this](const std::string& name) { HandleSongAdded(name); });
    }
    // What the host made before the game's scenes (the leaderboard's overlay, ...) stays for the
    // whole run: the first scene below replaces the scene they were made in.
    for (engine::GameObject* root : runtime.Scenes().GetActiveScene().RootObjects()) {
        runtime.DontDestroyOnLoad(*root);
    }
    _animators = boot::AnimatorControllerLoader(_files).LoadContent(contentDir);
    _autoplay = _start.autoplay ? Autoplay::On : Autoplay::Off;

    boot::GameSceneDevices devices;
    devices.haptics = &settings.Haptics();
    devices.gameServices = gameServices;
    devices.analytics = _analytics.get();
    devices.saveSystem = _saveSystem.get();
    devices.catalogue = &_catalogue;
    devices.animators = &_animators;
    devices.dressWorld = [](boot::GameplayScene& scene,
                            const boot::GameplaySceneSettings& settings) {
        DressGameplayWorld(scene, settings);
    };
    devices.built = [this](boot::GameplaySceneParts& parts) { Built(parts); };
    boot::RegisterGameScenes(runtime, devices);
    // The shortcuts skip the loading screen and open their screen at once.
    runtime.Scenes().LoadScene(_start.kind == Start::Kind::Boot ? boot::kPreloadSceneName
                                                                : boot::kGameplaySceneName);
}

GameSession::~GameSession() = default;

void GameSession::Built(boot::GameplaySceneParts& parts) {
    _parts = std::make_unique<boot::GameplaySceneParts>(parts);
    // Every level of the scene judges and shows its hit errors as the settings say, now and
    // after each change.
    gameplay::HitArea& hitArea = *_parts->world.hitArea;
    ui::HitErrorBarUI* bar = _parts->screen.hitErrorBar;
    ApplyToLevel(_settings.Current(), hitArea, bar);
    _levelSettings = _settings.OnChanged.Connect(
        [&hitArea, bar](const data::Settings& changed) { ApplyToLevel(changed, hitArea, bar); });
    // The menu's settings control opens the settings screen, made with the gameplay scene.
    _settingsScreens = boot::prefabs::BuildSettingsScreens(_runtime);
    ui::SettingsScreen& settingsScreen = *_settingsScreens.settings;
    _settingsChanges = settingsScreen.OnSettingsChanged.Connect(
        [this](const data::Settings& changed) { _settings.Change(changed); });
    _settingsBack = settingsScreen.OnBack.Connect([&settingsScreen] { settingsScreen.Hide(); });
    if (_parts->menu.settingsButton != nullptr) {
        _parts->menu.settingsButton->AddListener([this, &settingsScreen] {
            settingsScreen.Show(_settings.Current(), _settings.Notice());
        });
    }
    // The same screen over the pause frame; the level stays paused under it, and "Back" leaves
    // the pause frame showing.
    if (ui::GameplayUIController* gameplay = _parts->screen.controller) {
        gameplay->_overPauseFrame = {&settingsScreen.GetGameObject(),
                                     _settingsScreens.calibration != nullptr
                                         ? &_settingsScreens.calibration->GetGameObject()
                                         : nullptr};
    }
    if (_parts->screen.settingsButton != nullptr) {
        _parts->screen.settingsButton->AddListener([this, &settingsScreen] {
            settingsScreen.Show(_settings.Current(), _settings.Notice());
        });
    }
    if (_start.kind != Start::Kind::Boot) {
        _parts->dataLoader->_skipTutorial = true;
    }
}

void GameSession::HandleSongAdded(const std::string& name) {
    AppOptions options;
    options.dataDir = _dataDir;
    // Read as the catalogue's own songs were, so a library song is probed alike.
    const boot::SongCatalogue loaded = LoadPlayableCatalogue(_contentDir, options);
    std::shared_ptr<gameplay::Song> fresh = loaded.FindSong(name);
    if (fresh == nullptr) {
        engine::Log::WarningFormat("sprout: the library has no song \"%s\" to list", name.c_str());
        return;
    }
    if (std::shared_ptr<gameplay::Song> listed = _catalogue.FindSong(name)) {
        *listed = *fresh;  // imported again: the entry plays the new chart
        return;
    }
    _catalogue.songs.push_back(fresh);
    data::UserDataController* keeper =
        _parts != nullptr ? _parts->uiManager->UserDataControllerOrNull() : nullptr;
    if (keeper == nullptr || _parts->menu.songChooser == nullptr) {
        return;  // the menu is not set up yet: it lists the whole catalogue when it is
    }
    std::shared_ptr<data::SongData> record = keeper->GetProgressDataOf(name);
    if (record == nullptr) {
        // The player's own song: playable at once, not behind a price or an ad.
        record = std::make_shared<data::SongData>(fresh->_name,
                                                  std::make_shared<data::Highscores>(), 0.0f, true,
                                                  0, fresh->_unlockeableByGems, fresh->_price);
        keeper->GetUserData()->_songsData.push_back(record);
    }
    _parts->dataLoader->_songs.push_back(fresh);
    _parts->menu.songChooser->AddSong(fresh, record);
}

void GameSession::SetAutoplay(Autoplay autoplay) {
    _autoplay = autoplay;
    if (_bot != nullptr) {
        _bot->SetMode(_autoplay == Autoplay::On ? boot::LevelBot::Mode::Human
                                                : boot::LevelBot::Mode::None);
    }
}

void GameSession::BeforeFrame(float dtSeconds) {
    if (_parts == nullptr) {
        return;
    }
    const gameplay::GameManager& gameManager = *_parts->world.gameManager;
    // The bot watches the spawner, which the first level's set-up makes.
    if (_bot == nullptr && gameManager.HasLevel()) {
        _bot = std::make_unique<boot::LevelBot>(
            _runtime, _parts->world, boot::LevelBot::Mode::Human, kBotSigmaSeconds, kBotSeed);
        _bot->Attach();
        SetAutoplay(_autoplay);
    }
    if (_bot != nullptr && gameManager.HasLevel()) {
        _bot->BeforeFrame(dtSeconds);
    }
}

void GameSession::AfterFrame() {
    if (_parts == nullptr) {
        return;
    }
    if (_levelStarted || _start.kind != Start::Kind::Level) {
        return;
    }
    // Once the start-up component has handed the record to the coordinator.
    if (_parts->uiManager->UserDataControllerOrNull() != nullptr) {
        _levelStarted = true;
        StartQuickLevel();
    }
}

void GameSession::StartQuickLevel() {
    ui::UIManager& coordinator = *_parts->uiManager;
    const QuickPlayLevel& level = *_start.level;
    // The menu's own record of the song, so the level's progress reaches the player's record
    // as it would from a level started in the menu.
    const ui::SongChoser* chooser = coordinator._mainMenuUI->_songChooser;
    for (const ui::SongUI* entry :
         chooser != nullptr ? chooser->GetSongsUI() : std::vector<ui::SongUI*>{}) {
        if (entry->GetSongData() != nullptr && entry->GetSongData()->_name == level.song->_name) {
            coordinator.StartInitialCountDown(level.difficult, *level.song, *entry->GetSongData());
            return;
        }
    }
    engine::Log::WarningFormat("'%s' has no record in the menu; the menu stays",
                               level.song->_name.c_str());
}

const gameplay::Song* GameSession::CurrentSong() const {
    return _parts != nullptr ? _parts->uiManager->LevelSong() : nullptr;
}

std::int32_t GameSession::Gems() const {
    const ui::GemsUI* counter = _parts != nullptr ? _parts->uiManager->_gemsUI : nullptr;
    const gameplay::GemsController* wallet =
        counter != nullptr ? counter->GetGemsController() : nullptr;
    return wallet != nullptr ? wallet->_numGems.Value() : 0;
}

bool GameSession::MenuShown() const {
    return _parts != nullptr && _parts->uiManager->Shown() == ui::UIManager::Screens::MainMenu;
}

bool GameSession::LoadingGone() const {
    return _parts != nullptr &&
           _runtime.Scenes().GetSceneByName(boot::kPreloadSceneName) == nullptr;
}

bool GameSession::Counting() const {
    if (_parts == nullptr || (_start.kind == Start::Kind::Level && !_levelStarted)) {
        return true;
    }
    return _parts->uiManager->Shown() == ui::UIManager::Screens::InitialCountDown;
}

bool GameSession::LevelLost() const {
    if (_parts == nullptr) {
        return false;
    }
    const ui::UIManager::Screens shown = _parts->uiManager->Shown();
    return shown == ui::UIManager::Screens::Results || shown == ui::UIManager::Screens::Win;
}

engine::Bounds GameSession::HitBox() const {
    const auto* box =
        _parts != nullptr
            ? _parts->world.hitArea->GetGameObject().GetComponent<engine::BoxCollider>()
            : nullptr;
    return box != nullptr ? box->WorldBounds() : engine::Bounds{};
}

const engine::Material* GameSession::Sky() const {
    return _parts != nullptr ? _parts->world.skyMaterial.get() : nullptr;
}

}  // namespace app
