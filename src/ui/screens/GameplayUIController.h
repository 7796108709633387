#pragma once

#include <array>

#include "engine/core/Event.h"
#include "gameplay/level/HitAreaInfo.h"
#include "ui/screens/UIPanel.h"

namespace data {
class SongData;
}
namespace engine {
class Button;
class GameObject;
class Transform;
}  // namespace engine
namespace gameplay {
class GameplayControllers;
class HitArea;
class HP;
class SongNote;
struct Difficult;
struct HitInfo;
}  // namespace gameplay

namespace ui {

class HitAreaUI;
class HPUI;
class ProgressBar;
class ScoreUI;
class TextFeedbackController;
class TutorialUI;

// The panel shown while a level is played. Relays the hit area's events to the hit words,
// pause requests and the marker's moves to the screen coordinator, and sets its pieces up for
// each level. Escape, and the window losing focus while the song plays, pause as the pause
// control does; Escape on the pause frame resumes.
class GameplayUIController : public UIPanel {
public:
    ENGINE_COMPONENT_NAME(GameplayUIController)
    using UIPanel::Show;
    using UIPanel::UIPanel;

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void Show() override;

    // Before the level's controllers are set up, so these handlers run before theirs.
    void Initialize(const gameplay::HP& hp, gameplay::HitArea& hitArea);
    void LateInitialization(gameplay::GameplayControllers& controllers, data::SongData& songData,
                            const gameplay::Difficult& difficult);
    [[nodiscard]] gameplay::HitAreaInfo GetHitAreaInfo(const engine::Transform& hitAreaTransform);
    void MoveHitArea(const engine::Transform& hitAreaTransform);
    void HitAreaMovedCompleted(const gameplay::HitAreaInfo& hitAreaInfo);
    void HandleNoteHit(const gameplay::HitInfo& hitInfo);
    void HandleNoteHitFailed(gameplay::SongNote& note);
    void HandleNoteMiss(gameplay::SongNote& note);
    void ShowTutorialUI();
    void HandleTutorialFinished();
    void HandleLevelDestroy(gameplay::GameplayControllers& controllers);
    void UnSubscribe(gameplay::HitArea& hitArea);
    void PauseGame();
    void UnPause();
    void ForceLoose();

    engine::Event<const gameplay::HitAreaInfo&> OnHitAreaMoved;
    engine::Event<> OnGamePaused;
    engine::Event<> OnGameUnPaused;
    engine::Event<> OnForceLoose;

    ScoreUI* _scoreUI = nullptr;
    HitAreaUI* _hitAreaUI = nullptr;
    TextFeedbackController* _textFeedback = nullptr;
    ProgressBar* _progressBar = nullptr;
    engine::GameObject* PauseFrame = nullptr;
    TutorialUI* _tutorialUI = nullptr;
    // The health display, wired to the level's health at Initialize.
    HPUI* _hpUI = nullptr;
    // The pause control: it takes taps only while there is a playing song to pause, so a tap
    // during the start countdown cannot leave the song playing under the pause frame.
    engine::Button* _pauseControl = nullptr;
    // Screens opened over the pause frame (the settings and the calibration they lead to):
    // while one shows, Escape leaves the level paused under it.
    std::array<const engine::GameObject*, 2> _overPauseFrame{};

private:
    void FindChildren();
    // The level's song is playing and the pause frame is down: a pause would mean something.
    [[nodiscard]] bool CanPause() const;
};

}  // namespace ui
