#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "ui/screens/UIPanel.h"

namespace data {
class SongData;
class UserData;
}  // namespace data
namespace engine {
class Button;
}
namespace gameplay {
class GemsController;
struct Difficult;
struct Song;
}  // namespace gameplay

namespace ui {

class DifficultChoser;
class MainMenuScoresUI;
class SongChoser;
class SongUI;

// The main menu's panel: the song list and the difficulty chooser, one shown at a time, and
// the start of a level. A song's play control starts its level in the same step, at the
// difficulty of id 1: the menu keeps the song, shows the chooser, and the chooser's selection
// comes straight back as OnStartLevelButtonPressed. The choosers reach the menu only while it
// is enabled, so a hidden menu starts nothing.
class MainMenuUIController : public UIPanel {
public:
    ENGINE_COMPONENT_NAME(MainMenuUIController)
    using UIPanel::Show;
    using UIPanel::UIPanel;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Once, by the screen coordinator; showLeaderboard opens the leaderboard.
    void Initialize(data::UserData& initialUserData,
                    const std::vector<std::shared_ptr<gameplay::Song>>& songs,
                    gameplay::GemsController& gemsController,
                    const std::shared_ptr<gameplay::Song>& tutorialSong,
                    std::function<void()> showLeaderboard);
    void Show() override;
    void ShowSongSelection();
    void ShowDifficultSelection();
    void StartLevel(const gameplay::Difficult* difficult);

    [[nodiscard]] std::vector<std::shared_ptr<data::SongData>> GetSongsData() const;
    [[nodiscard]] const std::vector<std::shared_ptr<gameplay::Song>>& GetSongs() const;
    [[nodiscard]] SongUI* GetDefaultSongUI() const;
    [[nodiscard]] const gameplay::Difficult* GetDefaultDifficult() const;

    engine::Event<const gameplay::Difficult*, const gameplay::Song*, data::SongData*>
        OnStartLevelButtonPressed;

    SongChoser* _songChooser = nullptr;
    DifficultChoser* _difficultChooser = nullptr;
    engine::Button* _leaderboardButton = nullptr;
    const gameplay::Song* _songSelected = nullptr;
    data::SongData* _songSelectedData = nullptr;
    data::UserData* userData = nullptr;
    MainMenuScoresUI* _scoresUI = nullptr;

    void SongSelected(const gameplay::Song* song, data::SongData* songData);

private:
    bool _subscribed = false;
    engine::Connection _leaderboardListener;
};

}  // namespace ui
