/*
 * Assembles the lost-level screen in one pass: veil and frame come from BuildVeiledScreen, then
 * the labels, card and buttons from a ScreenKit bound to that frame. The ring's image is handed to
 * the countdown controller, which shares an object with the timer, and the two buttons are wired
 * to the ad flow and to the screen's controller. Fields and listeners are set before
 * EndConstruction, so they are in place when the components wake, and the root is hidden last.
 */
#include "boot/prefabs/ResultsPrefab.h"

#include "boot/prefabs/ScreenKit.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PortraitFrame.h"
#include "engine/ui/Text.h"
#include "services/ResultsAdsController.h"
#include "ui/screens/EndLevelCountdownController.h"
#include "ui/screens/ResulstUIController.h"
#include "ui/screens/Timer.h"

namespace boot::prefabs {

namespace {

using engine::GameObject;
using engine::layout::Area;
using engine::layout::Fill;

// Shared by the track and the fill, so the coloured part lies exactly over the faint one.
constexpr const char* kRingSprite = "timer_ring";

// A round countdown: the ring's track, and over it the part of the time that is left, a pie of
// the ring that shrinks clockwise towards the top.
engine::Image& CountdownRing(GameObject& parent, const Theme& theme) {
    GameObject& track = Area(parent, "Track", {0, 0}, {1, 1});
    engine::Image& trackImage = Fill(track, theme.ink);
    trackImage.color.a = 0.12f;
    trackImage.spriteName = kRingSprite;
    trackImage.preserveAspect = true;
    trackImage.raycastTarget = false;

    GameObject& fill = Area(parent, "Fill", {0, 0}, {1, 1});
    engine::Image& fillImage = Fill(fill, theme.sunDeep);
    fillImage.spriteName = kRingSprite;
    fillImage.type = engine::Image::Type::Filled;
    fillImage.fillMethod = engine::Image::FillMethod::Radial360;
    fillImage.fillOrigin = 2;  // the top
    // Filling runs counter-clockwise from the top, so the gap opens clockwise: at 0.75 the missing
    // quarter is the top right.
    fillImage.fillClockwise = false;
    fillImage.raycastTarget = false;
    return fillImage;
}

}  // namespace

ResultsScreen BuildResultsScreen(engine::Runtime& runtime, const Theme& theme) {
    ResultsScreen screen;
    runtime.BeginConstruction();
    auto [root, frame, fit] = BuildVeiledScreen(runtime, "ResultsUI", theme);
    screen.root = &root;
    // The kit keeps references to the frame and the theme. The theme may be the default argument's
    // temporary, so the kit must stay local to this call.
    ScreenKit kit(fit, theme);

    kit.Label(frame, "Title", {0.05f, FromTop(292)}, {0.95f, FromTop(216)}, "Level lost",
              theme.title, theme.inkOnSky, engine::Font::Display, true);

    // 40 points of 540 on either side leave the card 460 wide, and 316 to 716 from the top makes
    // it 400 high. The ring's fractions below divide by these sizes, so change them together or it
    // stops being square.
    const float side = FrameX(40);
    GameObject& card = kit.Card(frame, "Card", {side, FromTop(716)}, {1 - side, FromTop(316)});
    card.AddComponent<SlideIn>(fit, kCardSlidePoints, theme.slideSeconds);
    kit.Label(card, "Question", {0.05f, 0.82f}, {0.95f, 0.96f}, "Keep growing?", theme.button,
              theme.ink);

    // The ring is square: 150 pt of the card's 460 × 400.
    GameObject& countdownObject = Area(card, "EndLevelCountdown", {0.5f - 75.0f / 460.0f, 0.40f},
                                       {0.5f + 75.0f / 460.0f, 0.40f + 150.0f / 400.0f});
    screen.countdownFill = &CountdownRing(countdownObject, theme);
    auto& timer = countdownObject.AddComponent<ui::Timer>();
    timer._time = kEndLevelCountdownSeconds;
    screen.timer = &timer;
    auto& countdown = countdownObject.AddComponent<ui::EndLevelCountdownController>();
    countdown._fill = screen.countdownFill;
    screen.countdown = &countdown;
    kit.Label(countdownObject, "Play", {0.2f, 0.2f}, {0.8f, 0.8f}, "\u25B6", theme.title,
              theme.leaf, engine::Font::Body);

    screen.continueButton =
        &kit.Button(card, "ShowRewardedAdd", {0.07f, 0.205f}, {0.93f, 0.345f},
                    "\u25B6  Watch an ad to continue", theme.leaf, theme.inkOnSky);
    // The ad flow lives on the button's own object, so the listener and the button that calls it
    // share a lifetime.
    auto& ads =
        screen.continueButton->GetGameObject().AddComponent<services::ResultsAdsController>();
    screen.ads = &ads;
    screen.continueButton->AddListener(&ads, &services::ResultsAdsController::ShowRewardedAdd);

    screen.backButton = &kit.Button(card, "BackToMainMenu", {0.07f, 0.045f}, {0.93f, 0.175f},
                                    "Main menu", theme.skyHorizon, theme.ink);

    // Empty until there is something to say. It hangs on the frame 14 points below the card (730
    // against 716), so it stays put while the card slides.
    screen.noAdNotice =
        &kit.Label(frame, "NoAdNotice", {0.05f, FromTop(770)}, {0.95f, FromTop(730)}, "",
                   theme.body, theme.inkOnSky, engine::Font::Body, true);

    auto& controller = root.AddComponent<ui::ResulstUIController>();
    controller._noAdNotice = screen.noAdNotice;
    screen.controller = &controller;
    screen.backButton->AddListener(&controller, &ui::ResulstUIController::BackToMainMenu);
    runtime.EndConstruction();
    // Woken at build time (the panel finds its countdown and ad flow), then hidden until a
    // level is lost.
    root.SetActive(false);
    return screen;
}

}  // namespace boot::prefabs
