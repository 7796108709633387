/*
 * Turns countdown and rewarded-ad events into the ways off the results screen: continue the level,
 * return to the main menu or show the win screen, each raised as an event for listeners to act on.
 * Initialize supplies the record, score controller, song and difficulty that the end of the
 * countdown relies on, so it has to come before Show. The countdown stops while a ready ad is
 * tried and resumes when the ad closes.
 */
#include "ui/screens/ResulstUIController.h"

#include <cstddef>

#include "data/SongData.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/notes/PlayableSong.h"
#include "services/AdMediationManager.h"
#include "services/ResultsAdsController.h"
#include "ui/screens/EndLevelCountdownController.h"

namespace ui {

// The ad events are connected here and held until OnDestroy, whereas the countdown's connection
// lasts only while the screen is enabled.
void ResulstUIController::Awake() {
    UIPanel::Awake();
    engine::GameObject& self = GetGameObject();
    _adsController = self.GetComponentInChildren<services::ResultsAdsController>(true);
    _countdown = self.GetComponentInChildren<EndLevelCountdownController>(true);
    if (_adsController != nullptr) {
        _rewardEarned = _adsController->OnRewardEarned.Connect([this] { HandleRewardEarned(); });
        _rewardClosed = _adsController->OnRewardClosed.Connect([this] { HandleRewardClosed(); });
        _tryRewardedAd =
            _adsController->OnTryRewardedAd.Connect([this] { HandleTryRewardedAdd(); });
    }
}

void ResulstUIController::OnEnable() {
    // The Connected test leaves a live connection alone if the screen is enabled again.
    if (_countdown != nullptr && !_countdownFinished.Connected()) {
        _countdownFinished =
            _countdown->OnCountdownFinished.Connect([this] { HandleCountdownFinished(); });
    }
}

void ResulstUIController::OnDisable() {
    _countdownFinished.Release();
}

void ResulstUIController::OnDestroy() {
    _rewardEarned.Release();
    _rewardClosed.Release();
    _tryRewardedAd.Release();
}

void ResulstUIController::Initialize(data::SongData& initialSongData,
                                     gameplay::ScoreController& scoreControllerRef,
                                     gameplay::PlayableSong& playable,
                                     const gameplay::Difficult& levelDifficult) {
    songData = &initialSongData;
    scoreController = &scoreControllerRef;
    playableSong = &playable;
    difficult = levelDifficult;
}

void ResulstUIController::Show() {
    UIPanel::Show();
    if (_noAdNotice != nullptr) {
        _noAdNotice->SetText("");
    }
    if (_countdown != nullptr) {
        _countdown->StartCountdown();
    }
}

void ResulstUIController::Hide() {
    UIPanel::Hide();
    if (_countdown != nullptr) {
        _countdown->CancelCountdown();
    }
}

void ResulstUIController::ContinueLevel() {
    OnLevelContinue.Raise();
}

void ResulstUIController::BackToMainMenu() {
    // Stored before the event is raised, so listeners already find the new value in the record.
    StoreHighscore();
    OnBackToMainMenu.Raise();
}

void ResulstUIController::HandleTryRewardedAdd() {
    if (_countdown == nullptr) {
        return;
    }
    // Without an ad to show the ad service reports nothing at all, so a countdown stopped now
    // would never go on: the screen would stand still until the player found the back control.
    services::AdMediationManager* ads = services::AdMediationManager::_Instance;
    if (ads == nullptr || !ads->IsRewardedAdReady()) {
        engine::Log::Info("No rewarded ad to continue with; the countdown goes on");
        if (_noAdNotice != nullptr) {
            _noAdNotice->SetText(_noAdWords);
        }
        return;
    }
    // Reached only with an ad ready; HandleRewardClosed later resumes this same countdown.
    _countdown->StopCountdown();
}

void ResulstUIController::HandleRewardEarned() {
    OnLevelContinue.Raise();
}

void ResulstUIController::HandleRewardClosed() {
    if (_countdown != nullptr) {
        _countdown->ResumeCountdown();
    }
}

void ResulstUIController::HandleCountdownFinished() {
    if (playableSong == nullptr) {
        engine::Log::Warning(
            "The results screen was shown without a level (Initialize was not called); going back "
            "to the main menu.");
        BackToMainMenu();
        return;
    }
    // A loop count of 0 leads to the main menu, 1 or more to the win screen. BackToMainMenu stores
    // the score itself, so StoreHighscore is called directly only on the win path.
    if (playableSong->_loopCount <= 0) {
        BackToMainMenu();
        return;
    }
    StoreHighscore();
    OnShowWinUI.Raise();
}

void ResulstUIController::StoreHighscore() {
    if (songData == nullptr || scoreController == nullptr) {
        engine::Log::Warning(
            "The results screen has no song record or score controller to store the best score "
            "in; call Initialize at every level.");
        return;
    }
    const auto index = static_cast<std::size_t>(difficult._id);
    // The null test has to come before the size is read. A negative id becomes a huge index in the
    // cast above and is refused by its sign; with three slots, ids 0 to 2 pass and 3 is refused.
    if (songData->_highscores == nullptr || difficult._id < 0 ||
        index >= songData->_highscores->size()) {
        engine::Log::WarningFormat(
            "Song '%s' has no best-score slot for difficulty '%s' (id %d); the best score is not "
            "stored.",
            songData->_name.c_str(), difficult._name.c_str(), difficult._id);
        return;
    }
    (*songData->_highscores)[index] = scoreController->_highScore.Value();
}

}  // namespace ui
