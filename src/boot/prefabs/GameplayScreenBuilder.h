#pragma once

#include "boot/prefabs/Theme.h"

namespace engine {
class Button;
class GameObject;
class Runtime;
class Text;
}  // namespace engine

namespace ui {
class GameplayUIController;
class HitAreaUI;
class HitErrorBarUI;
class HPUI;
class NotesCamera;
class ProgressBar;
class ScoreUI;
class TextFeedbackController;
class TutorialUI;
}  // namespace ui

namespace boot {
class PlayfieldLayout;
struct GameplayScene;
struct GameplaySceneSettings;
}  // namespace boot

namespace boot::prefabs {

// The gameplay screen's pieces, for the code that drives it and for tests; owned by the scene.
struct GameplayScreen {
    engine::GameObject* root = nullptr;
    ui::GameplayUIController* controller = nullptr;
    ui::HitAreaUI* hitAreaUI = nullptr;
    ui::HitErrorBarUI* hitErrorBar = nullptr;  // hidden until the player's setting shows it
    ui::TextFeedbackController* textFeedback = nullptr;
    ui::ScoreUI* scoreUI = nullptr;
    ui::ProgressBar* progressBar = nullptr;
    ui::HPUI* hpUI = nullptr;
    ui::TutorialUI* tutorialUI = nullptr;
    ui::NotesCamera* notesCamera = nullptr;
    engine::GameObject* pauseFrame = nullptr;
    engine::Button* pauseButton = nullptr;
    engine::Button* resumeButton = nullptr;
    engine::Button* giveUpButton = nullptr;
    // Opens the settings over the pause frame; whoever owns the settings screen wires it.
    engine::Button* settingsButton = nullptr;
    PlayfieldLayout* layout = nullptr;
};

// Builds the gameplay screen on its own canvas: the notes view at the bottom (the notes drawn
// by their own camera, so the HUD is always above them), the hit-area marker, the score with
// its pop-up, the progress bar and stars, the health line, the hit words, the banners, the
// tutorial overlay and the pause frame, all inside the 9:16 frame of the safe area, where the
// world is drawn too. The main camera is told to leave the notes' layer to the notes camera and
// to paint the bars around that frame; the playfield is laid out again when the view changes.
GameplayScreen BuildGameplayScreen(engine::Runtime& runtime, const GameplayScene& scene,
                                   const GameplaySceneSettings& settings, const Theme& theme = {});

}  // namespace boot::prefabs
