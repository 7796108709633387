#pragma once

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace data {
class SongData;
class UserData;
class UserDataController;
}  // namespace data
namespace gameplay {
class GameManager;
struct Difficult;
struct HitAreaInfo;
struct Song;
}  // namespace gameplay
namespace presentation {
class DanceTempo;
class HapticsController;
}  // namespace presentation
namespace services {
class PlatformServiceController;
}

namespace ui {

class GameplayUIController;
class GemsUI;
class InitialCountDown;
class LoadingUI;
class MainMenuUIController;
class ResulstUIController;
class WinUI;

// The one object that decides which screen is shown and turns the screens' requests into the
// game manager's level operations: main menu → start count → playing → results → continue
// (after an ad), back to the menu, or — after at least one loop — the win screen → continue
// with loop or back to the menu. The first start plays the tutorial instead of the menu. It
// keeps the player record up to date for saving and relays the hit-area marker's moves.
class UIManager : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(UIManager)

    explicit UIManager(engine::GameObject& owner);
    ~UIManager() override;

    // Which screens show, as the coordinator last set them.
    enum class Screens { None, MainMenu, InitialCountDown, Gameplay, Results, Win, Loading };

    void Awake() override;
    void OnDestroy() override;

    void InitialSetUp(std::shared_ptr<data::UserData> userData,
                      const std::vector<std::shared_ptr<gameplay::Song>>& songs, bool isTutorial,
                      std::shared_ptr<gameplay::Song> TutorialSong,
                      services::PlatformServiceController& servicesController);
    // Nothing before InitialSetUp.
    [[nodiscard]] std::shared_ptr<data::UserData> GetUserDataToSave();
    [[nodiscard]] const std::vector<std::shared_ptr<gameplay::Song>>& GetSongs();

    void ShowMainMenuUI();
    void StartInitialCountDown(const gameplay::Difficult& difficult, const gameplay::Song& song,
                               data::SongData& songData);
    void StartLevel(const gameplay::Difficult* difficult, const gameplay::Song* song,
                    data::SongData* songData);
    void HandleLevelLost();
    void HandleLevelWin();
    void HandleTutorialFinished();
    void CountdownAndContinueLevel();
    void ContinueLevel(const gameplay::Difficult* difficult, const gameplay::Song* song,
                       data::SongData* songData);
    void CountdownAndContinueLevelWithLoop();
    void ContinueLevelWithLoop(const gameplay::Difficult* difficult, const gameplay::Song* song,
                               data::SongData* songData);
    void BackToMainMenuFromGameplay();
    void MoveHitArea();
    void HitAreaMoved(const gameplay::HitAreaInfo& hitAreaInfo);
    void PauseGame();
    void UnPauseGame();
    void ForceLoose();

    void ShowInitialCountDown();
    void ShowGameplayUI();
    void ShowResultsUI();
    void ShowWInUI();
    void ShowLoadingUI();

    [[nodiscard]] Screens Shown() const { return _shown; }
    // The song of the level set up last, until it is torn down; for tools that report on it.
    [[nodiscard]] const gameplay::Song* LevelSong() const { return _levelSong; }
    [[nodiscard]] data::UserDataController* UserDataControllerOrNull() const {
        return _userDataController.get();
    }

    // Settings.
    gameplay::GameManager* _gameManager = nullptr;
    presentation::HapticsController* _hapticsController = nullptr;
    // The plant's dance keeps to the beat of the level's song; may stay nullptr.
    presentation::DanceTempo* _danceTempo = nullptr;

    MainMenuUIController* _mainMenuUI = nullptr;
    GameplayUIController* _gameplayUI = nullptr;
    ResulstUIController* _resultsUI = nullptr;
    InitialCountDown* _initialCountDown = nullptr;
    LoadingUI* _loadingUI = nullptr;
    GemsUI* _gemsUI = nullptr;
    WinUI* _winUI = nullptr;
    std::unique_ptr<data::UserDataController> _userDataController;

private:
    enum class Visibility { Hide, Show, Keep };
    struct ScreensRow {
        Visibility loading, countdown, menu, gems, gameplay, results, win;
    };
    void ShowScreens(const ScreensRow& row, Screens shown);

    void StartTutorial();
    void StartTutorialLevel(const gameplay::Difficult& difficult, const gameplay::Song& song,
                            data::SongData& songData);
    void LevelInitialize(const gameplay::Difficult& difficult, const gameplay::Song& song,
                         data::SongData& songData);
    void StartCountdownWithLevelAlreadyStarted();
    void UpdateSongsData();
    // The level's tear-down of the way back to the menu, without showing it.
    void LeaveLevel();
    // The one handler a count's end goes to; replaced when a new count starts.
    void WaitForCount(void (UIManager::*handler)(const gameplay::Difficult*, const gameplay::Song*,
                                                 data::SongData*));
    void FindScreens();
    void ReleaseSubscriptions();

    std::vector<engine::ScopedConnection> _setUpConnections;
    engine::ScopedConnection _countFinished;
    engine::ScopedConnection _songLoop;
    Screens _shown = Screens::None;
    const gameplay::Song* _levelSong = nullptr;
};

}  // namespace ui
