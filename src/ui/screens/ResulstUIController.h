#pragma once

#include <string>

#include "engine/core/Event.h"
#include "gameplay/level/Difficult.h"
#include "ui/screens/UIPanel.h"

namespace data {
class SongData;
}
namespace engine {
class Text;
}
namespace gameplay {
class PlayableSong;
class ScoreController;
}  // namespace gameplay
namespace services {
class ResultsAdsController;
}

namespace ui {

class EndLevelCountdownController;

// The results screen of a lost level: the end-level countdown runs while the player may
// continue by watching a rewarded ad or go back; when it runs out, a level whose song had looped
// goes on to the win screen and any other back to the main menu. Every way out of the results
// stores the level's best score in the song's record.
class ResulstUIController : public UIPanel {
public:
    ENGINE_COMPONENT_NAME(ResulstUIController)
    using UIPanel::Show;
    using UIPanel::UIPanel;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The level's references, replaced at every level; the screen owns none of them.
    void Initialize(data::SongData& initialSongData, gameplay::ScoreController& scoreControllerRef,
                    gameplay::PlayableSong& playable, const gameplay::Difficult& levelDifficult);
    // A fresh countdown each time.
    void Show() override;
    void Hide() override;
    void ContinueLevel();
    void BackToMainMenu();
    void HandleTryRewardedAdd();
    void HandleRewardEarned();
    void HandleRewardClosed();
    void HandleCountdownFinished();

    engine::Event<> OnLevelContinue;
    engine::Event<> OnBackToMainMenu;
    engine::Event<> OnShowWinUI;

    data::SongData* songData = nullptr;
    gameplay::Difficult difficult;
    gameplay::ScoreController* scoreController = nullptr;
    EndLevelCountdownController* _countdown = nullptr;
    services::ResultsAdsController* _adsController = nullptr;
    gameplay::PlayableSong* playableSong = nullptr;
    // Optional: where the player reads that no ad could be shown (emptied at every showing).
    engine::Text* _noAdNotice = nullptr;
    std::string _noAdWords = "No ad to watch right now";

private:
    // The best score into the song's record for the level's difficulty.
    void StoreHighscore();

    // Connections rather than plain subscriptions: the countdown and the ad flow are children,
    // and children are destroyed before their parent's OnDisable and OnDestroy run.
    engine::ScopedConnection _rewardEarned;
    engine::ScopedConnection _rewardClosed;
    engine::ScopedConnection _tryRewardedAd;
    engine::ScopedConnection _countdownFinished;
};

}  // namespace ui
