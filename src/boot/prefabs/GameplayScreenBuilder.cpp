#include "boot/prefabs/GameplayScreenBuilder.h"

#include <algorithm>
#include <memory>

#include "boot/GameplaySceneBuilder.h"
#include "boot/PlayfieldLayout.h"
#include "boot/prefabs/HitErrorBarPrefab.h"
#include "boot/prefabs/ScreenKit.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PortraitFrame.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/view/Camera.h"
#include "engine/view/PortraitViewport.h"
#include "engine/view/RenderTexture.h"
#include "ui/screens/GameplayUIController.h"
#include "ui/screens/HPUI.h"
#include "ui/screens/HitAreaUI.h"
#include "ui/screens/NewScore.h"
#include "ui/screens/NotesCamera.h"
#include "ui/screens/NotesRenderTexture.h"
#include "ui/screens/ProgressBar.h"
#include "ui/screens/ScoreUI.h"
#include "ui/screens/SongStar.h"
#include "ui/screens/TextFeedbackController.h"
#include "ui/screens/TutorialUI.h"

namespace boot::prefabs {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::layout::Area;
using engine::layout::Fill;

// Frame fractions of a size in points of the 540×960 reference frame.
constexpr auto& X = FrameX;
constexpr auto& Y = FrameY;

constexpr Color kClear{0.0f, 0.0f, 0.0f, 0.0f};
// The pause frame over the gameplay screen (its canvas at 0), under the countdown.
constexpr int kPauseSortingOrder = 10;

// The sprite names the renderer draws as soft rounded panels, or as rounds.

// A control on the panel art stretched whole (not nine-sliced: the pause control draws the
// round art over its square), its caption as the child "Label".
engine::Button& StretchedButton(ScreenKit& kit, GameObject& parent, std::string name, Vector2 min,
                                Vector2 max, std::string_view caption, Color fill, Color ink) {
    GameObject& o = Area(parent, std::move(name), min, max);
    Fill(o, fill).spriteName = kPanelSprite;
    auto& button = o.AddComponent<engine::Button>();
    kit.Label(o, "Label", {0, 0}, {1, 1}, caption, kit.Look().button, ink);
    return button;
}

// The HUD's lower edge, in points from the frame's top.
constexpr float kHudBottom = 190.0f;

// Shows the notes only below the HUD, so notes and HUD never share pixels: the notes come out
// from under the HUD's lower edge. Looks again only when the frame has moved.
class NotesBelowHud final : public engine::Component {
public:
    NotesBelowHud(GameObject& owner, engine::RawImage& image, engine::RectTransform& frame)
        : Component(owner), _image(image), _frame(frame) {}

    void LateUpdate() override {
        const engine::Rect frame = _frame.ScreenRect();
        const float height = static_cast<float>(std::max(GetRuntime().GetScreen().Height(), 1));
        const float f =
            std::clamp((frame.yMax() - frame.height * Y(kHudBottom)) / height, 0.0f, 1.0f);
        if (f == _shown) {
            return;
        }
        _shown = f;
        _image.GetRectTransform().SetAnchors({0.0f, 0.0f}, {1.0f, f});
        _image.uvRect = {0.0f, 0.0f, 1.0f, f};
    }

private:
    engine::RawImage& _image;
    engine::RectTransform& _frame;
    float _shown = -1.0f;
};

// A thin bar the slider stretches from the left.
engine::Slider& Bar(GameObject& parent, std::string name, Vector2 min, Vector2 max, Color track,
                    Color fill) {
    GameObject& o = Area(parent, std::move(name), min, max);
    Fill(o, track);
    GameObject& fillObject = Area(o, "Fill", {0, 0}, {0, 1});
    engine::Image& fillImage = Fill(fillObject, fill);
    fillImage.raycastTarget = false;
    auto& slider = o.AddComponent<engine::Slider>();
    slider.fillRect = fillObject.GetComponent<engine::RectTransform>();
    // Shows progress; the player cannot drag it.
    slider.interactable = false;
    o.GetComponent<engine::Image>()->raycastTarget = false;
    return slider;
}

ui::NotesCamera& BuildNotesView(engine::Runtime& runtime, const GameplayScene& scene,
                                const GameplaySceneSettings& settings, const Theme& theme,
                                GameObject& canvas) {
    // The notes view first: everything after it on the canvas draws over the notes.
    GameObject& view = Area(canvas, "NotesView", {0, 0}, {1, 1});
    auto& image = view.AddComponent<engine::RawImage>();
    image.raycastTarget = false;
    auto& shown = view.AddComponent<ui::NotesRenderTexture>();
    shown._image = &image;

    const std::uint32_t notesMask = 1u << static_cast<std::uint32_t>(settings.notesLayer);
    scene.camera->cullingMask &= ~notesMask;
    scene.camera->backgroundColor = theme.letterbox;
    GameObject& cameraObject =
        runtime.CreateObject("NotesCamera", &scene.camera->GetGameObject().GetTransform());
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.isMain = false;
    camera.fieldOfView = scene.camera->fieldOfView;
    camera.nearClipPlane = scene.camera->nearClipPlane;
    camera.farClipPlane = scene.camera->farClipPlane;
    camera.backgroundColor = kClear;
    camera.cullingMask = notesMask;
    // The notes land on the pixels the main camera would draw them on.
    cameraObject.AddComponent<engine::PortraitViewport>();
    auto& notesCamera = cameraObject.AddComponent<ui::NotesCamera>();
    notesCamera._camera = &camera;
    notesCamera._notesRenderTexture = &shown;
    const engine::Screen& screen = runtime.GetScreen();
    auto texture =
        std::make_unique<engine::RenderTexture>(screen.Width(), screen.Height(), "Notes");
    texture->followsScreen = true;
    notesCamera.SetInitialTexture(std::move(texture));
    return notesCamera;
}

ui::HitAreaUI& BuildMarker(GameObject& frame, const GameplaySceneSettings& settings,
                           ScreenKit& type, const Theme& theme,
                           ui::TextFeedbackController& feedback) {
    // In the frame the world is drawn in: its anchors are fractions of it, as the band's are.
    GameObject& marker =
        Area(frame, "HitAreaMarker", settings.hitAreaAnchorMin, settings.hitAreaAnchorMax);
    auto& hitAreaUI = marker.AddComponent<ui::HitAreaUI>();

    // The hit words ride just above the band, so they move up with it at each loop.
    feedback._hitAndMissText =
        &type.Label(marker, "HitWord", {0.08f, 1.05f}, {0.72f, 1.75f}, "", theme.hitWord,
                    theme.inkOnSky, engine::Font::Display, true);
    feedback._comboText = &type.Label(marker, "Combo", {0.66f, 1.05f}, {0.94f, 1.75f}, "",
                                      theme.button, theme.inkOnSky, engine::Font::Display, true);
    return hitAreaUI;
}

ui::ScoreUI& BuildScore(GameObject& frame, ScreenKit& type, const Theme& theme) {
    // White type with its shadow reads over every sky, day or night, without a card.
    GameObject& score =
        Area(frame, "Score", {0.5f - X(110), 1.0f - Y(100)}, {0.5f + X(110), 1.0f - Y(16)});
    auto& scoreUI = score.AddComponent<ui::ScoreUI>();
    scoreUI._score = &type.Label(score, "ScoreText", {0, 0}, {1, 1}, "0", theme.score,
                                 theme.inkOnSky, engine::Font::Display, true);

    // The pop-up starts at the score's right shoulder and rises from there, clear of the
    // controls in the corners.
    GameObject& popUp = Area(score, "NewScore", {1.0f, 0.2f}, {1.0f + X(84) / X(220), 0.7f});
    auto& newScore = popUp.AddComponent<ui::NewScore>();
    newScore._text = &type.Label(popUp, "Points", {0, 0}, {1, 1}, "", theme.button, theme.sun,
                                 engine::Font::Display, true);
    newScore._yMove = 24.0f * type.Scale();
    return scoreUI;
}

ui::ProgressBar& BuildProgress(GameObject& frame, ScreenKit& type, const Theme& theme) {
    GameObject& progress =
        Area(frame, "Progress", {0.5f - X(130), 1.0f - Y(146)}, {0.5f + X(130), 1.0f - Y(112)});
    auto& bar = progress.AddComponent<ui::ProgressBar>();
    bar._slider = &Bar(progress, "Bar", {0.0f, 0.38f}, {1.0f, 0.62f}, theme.track, theme.leafLight);

    // The stars sit on the bar where they are earned: a third, two thirds, the end.
    GameObject& stars = Area(progress, "Stars", {0, 0}, {1, 1});
    constexpr float kStarPlaces[] = {1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    const float half = X(18) / X(260);
    int i = 0;
    for (const float at : kStarPlaces) {
        static constexpr const char* kNames[] = {"Star1", "Star2", "Star3"};
        GameObject& star = Area(stars, kNames[i++], {at - half, -0.1f}, {at + half, 1.1f});
        auto& songStar = star.AddComponent<ui::SongStar>();
        type.Label(star, "Dark", {0, 0}, {1, 1}, "\u2605", theme.button, theme.track,
                   engine::Font::Body, true);
        engine::Text& lit = type.Label(star, "Fill", {0, 0}, {1, 1}, "\u2605", theme.button,
                                       theme.sun, engine::Font::Body, true);
        songStar._fill = &lit.GetGameObject();
        songStar._fill->SetActive(false);
        songStar._popSeconds = theme.popSeconds;
    }
    return bar;
}

ui::HPUI& BuildHealth(GameObject& frame, ScreenKit& type, const Theme& theme) {
    GameObject& health =
        Area(frame, "Health", {0.5f - X(150), 1.0f - Y(178)}, {0.5f + X(150), 1.0f - Y(150)});
    auto& hpUI = health.AddComponent<ui::HPUI>();
    hpUI._meaning = &type.Label(health, "Meaning", {0.0f, 0.0f}, {1.0f, 1.0f}, "", theme.small,
                                theme.inkOnSky, engine::Font::Body, true);
    hpUI._slider = &Bar(health, "Bar", {0.35f, -0.14f}, {0.65f, -0.02f}, theme.track, theme.leaf);
    return hpUI;
}

void BuildBanners(GameObject& frame, ScreenKit& type, const Theme& theme,
                  ui::TextFeedbackController& feedback) {
    feedback._songLoopText = &type.Label(frame, "LoopBanner", {0.05f, 0.60f}, {0.95f, 0.68f}, "",
                                         theme.title, theme.sun, engine::Font::Display, true);
    feedback._songLoopWords = "Faster!";
    feedback._newHighscoreText =
        &type.Label(frame, "NewBestBanner", {0.05f, 0.69f}, {0.95f, 0.76f}, "", theme.title,
                    theme.gem, engine::Font::Display, true);
    feedback._newHighscoreWords = "New best!";
    // A banner's shake, in pixels: small enough to read through.
    feedback._songLoopPunch = 6.0f * type.Scale();
    feedback._newHighscorePunch = 6.0f * type.Scale();
}

ui::TutorialUI& BuildTutorial(GameObject& frame, ScreenKit& type, const Theme& theme) {
    GameObject& overlay = Area(frame, "TutorialUI", {0, 0}, {1, 1});
    GameObject& card = Area(overlay, "Card", {X(32), 0.50f}, {1.0f - X(32), 0.70f});
    Fill(card, theme.panel).spriteName = kPanelSprite;
    type.Label(card, "Title", {0.05f, 0.60f}, {0.95f, 0.92f}, "Tap the notes on the band",
               theme.button, theme.ink);
    type.Label(card, "Body", {0.06f, 0.10f}, {0.94f, 0.58f},
               "Tap each note as it crosses the band.\nKeys D, F and J tap the three rails.",
               theme.body, theme.ink, engine::Font::Body);
    // Over the band where the tutorial note meets it: its rail is the right-hand one.
    type.Label(overlay, "Arrow", {0.70f, 0.31f}, {0.90f, 0.40f}, "\u25BC", theme.title,
               theme.inkOnSky, engine::Font::Body, true);
    return overlay.AddComponent<ui::TutorialUI>();
}

GameObject& BuildPauseFrame(GameObject& canvas, const Theme& theme, GameplayScreen& screen) {
    // Over the whole screen, so nothing below takes a tap while paused; a canvas of its own, so
    // it stays over the score and progress bar when the panel takes them back.
    GameObject& pause = Area(canvas, "PauseFrame", {0, 0}, {1, 1});
    pause.AddComponent<engine::Canvas>().sortingOrder = kPauseSortingOrder;
    Fill(pause, theme.veil);
    GameObject& frame = Area(pause, "Frame", {0, 0}, {1, 1});
    auto& fit = frame.AddComponent<engine::PortraitFrame>();
    fit.Fit();
    ScreenKit pauseType(fit, theme);
    GameObject& card = Area(frame, "Card", {X(48), 0.27f}, {1.0f - X(48), 0.73f});
    Fill(card, theme.panel).spriteName = kPanelSprite;
    pauseType.Label(card, "Title", {0.05f, 0.76f}, {0.95f, 0.92f}, "Paused", theme.title,
                    theme.ink);
    screen.resumeButton = &StretchedButton(pauseType, card, "UnPause", {0.12f, 0.56f},
                                           {0.88f, 0.72f}, "Resume", theme.leaf, theme.inkOnSky);
    screen.settingsButton =
        &StretchedButton(pauseType, card, "OpenSettings", {0.12f, 0.37f}, {0.88f, 0.53f},
                         "Settings", theme.water, theme.inkOnSky);
    screen.giveUpButton = &StretchedButton(pauseType, card, "ForceLoose", {0.12f, 0.18f},
                                           {0.88f, 0.34f}, "Give up", theme.fail, theme.inkOnSky);
    return pause;
}

}  // namespace

GameplayScreen BuildGameplayScreen(engine::Runtime& runtime, const GameplayScene& scene,
                                   const GameplaySceneSettings& settings, const Theme& theme) {
    GameplayScreen screen;
    runtime.BeginConstruction();
    GameObject& root = runtime.CreateObject("GameplayUI");
    root.AddComponent<engine::Canvas>();
    screen.root = &root;

    screen.notesCamera = &BuildNotesView(runtime, scene, settings, theme, root);

    GameObject& frame = Area(root, "Frame", {0, 0}, {1, 1});
    auto& fit = frame.AddComponent<engine::PortraitFrame>();
    fit.Fit();
    root.AddComponent<NotesBelowHud>(*screen.notesCamera->_notesRenderTexture->_image,
                                     *frame.GetComponent<engine::RectTransform>());
    ScreenKit type(fit, theme);

    auto& feedback = frame.AddComponent<ui::TextFeedbackController>();
    feedback._hitWords = {"Okay", "Good", "Great", "Super", "Perfect"};
    feedback._hitColors = {theme.skyHorizon, theme.water, theme.leafLight, theme.sun, theme.gem};
    feedback._failAndMissWords = {"Miss", "Oops", "Too bad"};
    feedback._failAndMissColors = {theme.fail, theme.sunDeep, theme.gemDeep};
    feedback._hitAnimTime = 0.15f;
    feedback._newHighscoreAnimTime = 0.3f;
    feedback._songLoopAnimTime = 0.5f;
    screen.textFeedback = &feedback;
    screen.hitAreaUI = &BuildMarker(frame, settings, type, theme, feedback);
    screen.layout = &runtime.CreateObject("PlayfieldLayout")
                         .AddComponent<PlayfieldLayout>(scene, *screen.hitAreaUI);
    screen.hitErrorBar =
        &BuildHitErrorBar(screen.hitAreaUI->GetGameObject(), *scene.hitArea, theme);

    screen.scoreUI = &BuildScore(frame, type, theme);
    screen.progressBar = &BuildProgress(frame, type, theme);
    screen.hpUI = &BuildHealth(frame, type, theme);
    BuildBanners(frame, type, theme, feedback);

    // A round control at the top left, a thumb's width, away from the rails' keys.
    screen.pauseButton = &StretchedButton(type, frame, "PauseGame", {X(16), 1.0f - Y(16 + 56)},
                                          {X(16 + 56), 1.0f - Y(16)}, "II", theme.panel, theme.ink);
    screen.pauseButton->GetGameObject().GetComponent<engine::Image>()->spriteName = kRoundSprite;

    screen.tutorialUI = &BuildTutorial(frame, type, theme);
    screen.pauseFrame = &BuildPauseFrame(root, theme, screen);

    auto& controller = root.AddComponent<ui::GameplayUIController>();
    controller.PauseFrame = screen.pauseFrame;
    controller._pauseControl = screen.pauseButton;
    screen.controller = &controller;
    screen.pauseButton->AddListener(&controller, &ui::GameplayUIController::PauseGame);
    screen.resumeButton->AddListener(&controller, &ui::GameplayUIController::UnPause);
    screen.giveUpButton->AddListener(&controller, &ui::GameplayUIController::ForceLoose);
    runtime.EndConstruction();
    return screen;
}

}  // namespace boot::prefabs
