/*
 * Connects the level's hit area, song, score and health to the display pieces under this panel,
 * and raises events for pausing, resuming and giving up. A level is wired in two steps, Initialize
 * and then LateInitialization, and HandleLevelDestroy undoes that wiring when it ends. Each
 * display piece may be absent, so its uses are guarded by null checks. Pausing by Escape or by
 * loss of focus is gated by CanPause, which reads the song through the progress bar.
 */
#include "ui/screens/GameplayUIController.h"

#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "gameplay/judging/HP.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/notes/PlayableSong.h"
#include "ui/screens/HPUI.h"
#include "ui/screens/HitAreaUI.h"
#include "ui/screens/ProgressBar.h"
#include "ui/screens/ScoreUI.h"
#include "ui/screens/TextFeedbackController.h"
#include "ui/screens/TutorialUI.h"

namespace ui {

// Fills only the pointers that are still null, so pieces assigned beforehand are kept and repeated
// calls are harmless. Awake, Show, Initialize and GetHitAreaInfo all call it, so none of them
// depends on another having run first.
void GameplayUIController::FindChildren() {
    const engine::GameObject& self = GetGameObject();
    if (_progressBar == nullptr) {
        _progressBar = self.GetComponentInChildren<ProgressBar>(true);
    }
    if (_scoreUI == nullptr) {
        _scoreUI = self.GetComponentInChildren<ScoreUI>(true);
    }
    if (_hitAreaUI == nullptr) {
        _hitAreaUI = self.GetComponentInChildren<HitAreaUI>(true);
    }
    if (_textFeedback == nullptr) {
        _textFeedback = self.GetComponentInChildren<TextFeedbackController>(true);
    }
    if (_tutorialUI == nullptr) {
        _tutorialUI = self.GetComponentInChildren<TutorialUI>(true);
    }
    if (_hpUI == nullptr) {
        _hpUI = self.GetComponentInChildren<HPUI>(true);
    }
}

void GameplayUIController::Awake() {
    UIPanel::Awake();
    FindChildren();
    if (PauseFrame != nullptr) {
        PauseFrame->SetActive(false);
    }
    if (_tutorialUI != nullptr) {
        _tutorialUI->Hide();
    }
}

void GameplayUIController::Update() {
    // Refreshed every frame, because CanPause changes as the song starts or stops and as the pause
    // frame opens.
    if (_pauseControl != nullptr) {
        _pauseControl->interactable = CanPause();
    }
    if (!GetRuntime().GetInput().GetKeyDown(engine::Key::Escape)) {
        return;
    }
    // One press does one thing: the branches exclude each other, so the press that resumes cannot
    // also pause again in the same frame.
    if (PauseFrame != nullptr && PauseFrame->ActiveSelf()) {
        for (const engine::GameObject* over : _overPauseFrame) {
            // Returning here skips UnPause, so the press has no effect on the pause state while
            // one of these screens is open.
            if (over != nullptr && over->ActiveSelf()) {
                return;
            }
        }
        UnPause();
    } else if (CanPause()) {
        PauseGame();
    }
}

void GameplayUIController::OnApplicationPause(bool paused) {
    // Coming back leaves the pause frame up: the player resumes when ready.
    if (paused && CanPause()) {
        PauseGame();
    }
}

bool GameplayUIController::CanPause() const {
    // A hidden panel cannot pause, nor can one without a pause frame, as there would be nothing to
    // resume from.
    if (!GetGameObject().ActiveInHierarchy() || PauseFrame == nullptr || PauseFrame->ActiveSelf()) {
        return false;
    }
    // The progress bar is the only route to the song here: without a bar, or with a bar that has
    // no song, pausing is refused.
    const gameplay::PlayableSong* song = _progressBar != nullptr ? _progressBar->song : nullptr;
    return song != nullptr && song->IsPlaying();
}

void GameplayUIController::Show() {
    UIPanel::Show();
    // Only the two pieces moved below are checked, but the search fills whatever else is still
    // missing too.
    if (_progressBar == nullptr || _scoreUI == nullptr) {
        FindChildren();
    }
    if (_progressBar != nullptr) {
        // Brings the bar and the score under this panel on every show, in case they currently sit
        // elsewhere.
        MoveToThisPanel(_progressBar->GetTransform());
    }
    if (_scoreUI != nullptr) {
        MoveToThisPanel(_scoreUI->GetTransform());
    }
}

void GameplayUIController::Initialize(const gameplay::HP& hp, gameplay::HitArea& hitArea) {
    // Must come before the subscriptions: a hit area display still null at the next check would
    // never get its moved handler for this level.
    FindChildren();
    if (_hitAreaUI != nullptr) {
        _hitAreaUI->OnHitAreaMoved.Subscribe(this, &GameplayUIController::HitAreaMovedCompleted);
    }
    // Each subscription made here has its counterpart in UnSubscribe; a handler added to one has
    // to be added to the other.
    hitArea.OnNoteHit.Subscribe(this, &GameplayUIController::HandleNoteHit);
    hitArea.OnNoteFailedHit.Subscribe(this, &GameplayUIController::HandleNoteHitFailed);
    hitArea.OnNoteMissed.Subscribe(this, &GameplayUIController::HandleNoteMiss);
    if (_hpUI != nullptr) {
        _hpUI->Initialize(hp);
    }
}

void GameplayUIController::LateInitialization(gameplay::GameplayControllers& controllers,
                                              data::SongData& songData,
                                              const gameplay::Difficult& difficult) {
    gameplay::PlayableSong* song = controllers._playableSong;
    // The bar and the hit words need a song and are skipped without one, while the score display
    // is set up regardless.
    if (_progressBar != nullptr && song != nullptr) {
        _progressBar->Initialize(*song, songData, controllers._gemsSpawner);
    }
    if (_scoreUI != nullptr) {
        _scoreUI->Initialize(controllers._scoreController, difficult);
    }
    if (_textFeedback != nullptr && song != nullptr) {
        _textFeedback->Initialize(controllers._scoreController, *song, songData);
    }
}

gameplay::HitAreaInfo GameplayUIController::GetHitAreaInfo(
    const engine::Transform& hitAreaTransform) {
    // May be asked for the layout before anything else has looked up the children, so it searches
    // first; with no hit area display the caller gets a value-initialized HitAreaInfo.
    FindChildren();
    if (_hitAreaUI == nullptr) {
        return {};
    }
    return _hitAreaUI->GetHitAreaInfo(hitAreaTransform);
}

void GameplayUIController::MoveHitArea(const engine::Transform& hitAreaTransform) {
    if (_hitAreaUI != nullptr) {
        _hitAreaUI->MoveHitArea(hitAreaTransform);
    }
}

// Passes the display's event on under this panel's own event, so listeners need not know the
// HitAreaUI.
void GameplayUIController::HitAreaMovedCompleted(const gameplay::HitAreaInfo& hitAreaInfo) {
    OnHitAreaMoved.Raise(hitAreaInfo);
}

void GameplayUIController::HandleNoteHit(const gameplay::HitInfo& hitInfo) {
    if (_textFeedback != nullptr) {
        _textFeedback->HandleHit(hitInfo);
    }
}

void GameplayUIController::HandleNoteHitFailed(gameplay::SongNote& note) {
    if (_textFeedback != nullptr) {
        _textFeedback->HandleHitFailed(note);
    }
}

void GameplayUIController::HandleNoteMiss(gameplay::SongNote& note) {
    if (_textFeedback != nullptr) {
        _textFeedback->HandleMiss(note);
    }
}

void GameplayUIController::ShowTutorialUI() {
    if (_tutorialUI != nullptr) {
        _tutorialUI->Show();
    }
    // A miss in the tutorial only brings its note again: the line would say otherwise.
    if (_hpUI != nullptr) {
        // Undone by HandleTutorialFinished; without that call the meaning stays switched off in
        // the levels that follow.
        _hpUI->ShowMeaning(false);
    }
}

void GameplayUIController::HandleTutorialFinished() {
    if (_tutorialUI != nullptr) {
        _tutorialUI->Hide();
    }
    if (_hpUI != nullptr) {
        _hpUI->ShowMeaning(true);
    }
}

void GameplayUIController::HandleLevelDestroy(gameplay::GameplayControllers& controllers) {
    if (_hitAreaUI != nullptr) {
        _hitAreaUI->ResetHitArea();
    }
    // Needs the same hit area that Initialize received, since the handlers are removed from the
    // object passed in.
    UnSubscribe(controllers._hitArea);
    // The hit words are detached from the song while the controllers still hold it; the pointer
    // may be null, just as in LateInitialization.
    if (_textFeedback != nullptr && controllers._playableSong != nullptr) {
        _textFeedback->Unsubscribe(*controllers._playableSong);
    }
    // The level's song goes with the level: nothing here may read it afterwards.
    if (_progressBar != nullptr) {
        _progressBar->HandleLevelDestroy();
    }
    if (_scoreUI != nullptr) {
        _scoreUI->HandleLevelDestroy();
    }
    if (_hpUI != nullptr) {
        _hpUI->HandleLevelDestroy();
    }
}

void GameplayUIController::UnSubscribe(gameplay::HitArea& hitArea) {
    if (_hitAreaUI != nullptr) {
        _hitAreaUI->OnHitAreaMoved.Unsubscribe(this, &GameplayUIController::HitAreaMovedCompleted);
    }
    hitArea.OnNoteHit.Unsubscribe(this, &GameplayUIController::HandleNoteHit);
    hitArea.OnNoteFailedHit.Unsubscribe(this, &GameplayUIController::HandleNoteHitFailed);
    hitArea.OnNoteMissed.Unsubscribe(this, &GameplayUIController::HandleNoteMiss);
}

void GameplayUIController::PauseGame() {
    if (PauseFrame != nullptr) {
        // The frame goes up before the event, so a listener that checks the panel already finds it
        // paused. There is no CanPause test here: direct callers have to decide for themselves
        // whether a pause makes sense.
        PauseFrame->SetActive(true);
    }
    OnGamePaused.Raise();
}

void GameplayUIController::UnPause() {
    if (PauseFrame != nullptr) {
        PauseFrame->SetActive(false);
    }
    OnGameUnPaused.Raise();
}

void GameplayUIController::ForceLoose() {
    // Takes the frame down without raising OnGameUnPaused, so listeners hear of the loss alone and
    // not of a resume before it.
    if (PauseFrame != nullptr) {
        PauseFrame->SetActive(false);
    }
    OnForceLoose.Raise();
}

}  // namespace ui
