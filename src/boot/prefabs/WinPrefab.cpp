#include "boot/prefabs/WinPrefab.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "boot/prefabs/ScreenKit.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PortraitFrame.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/ExtraGemsAdsController.h"
#include "ui/screens/GemsReward.h"
#include "ui/screens/NoThanksButton.h"
#include "ui/screens/WinUI.h"

namespace boot::prefabs {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::layout::Area;
using engine::layout::Fill;

// A flying gem, in points.
constexpr float kFlyingGemPoints = 34.0f;

// Confetti, in points and seconds: shot from the lower corners to about two thirds of the
// frame's height, a little inwards, falling back over two seconds.
constexpr float kConfettiSpeed = 980.0f;
constexpr float kConfettiGravity = 760.0f;
constexpr float kConfettiLifetime = 2.4f;
constexpr float kConfettiTilt = 16.0f;  // degrees off the vertical, inwards
constexpr int kConfettiPerEmitter = 28;
constexpr float kPieceWidth = 11.0f;
constexpr float kPieceHeight = 6.0f;
// Layer no camera draws: the confetti's particles are drawn by the screen's pieces instead.
constexpr std::int32_t kNoCameraLayer = -1;

// Draws the confetti's particles as small rotated slips of the screen's UI: the particles live
// in screen pixels (the effect sits on a UI object), so each slip is put at its particle's place
// every frame. The slips are made once; while no particle lives nothing is done.
// Speeds and sizes are points of the portrait frame, made pixels again when the frame changes
// size.
class ConfettiSlips final : public engine::Component {
public:
    struct Shot {
        engine::ParticleEffect* effect;
        float speedFactor;
    };

    ConfettiSlips(GameObject& owner, engine::PortraitFrame& frame, std::vector<Shot> shots,
                  std::vector<engine::Image*> slips)
        : Component(owner), _frame(frame), _shots(std::move(shots)), _slips(std::move(slips)) {
        Fit();
    }

    void LateUpdate() override {
        if (_frame.Scale() != _scale) {
            Fit();
        }
        std::size_t shown = 0;
        for (const Shot& shot : _shots) {
            for (const engine::Particle& p : shot.effect->Particles()) {
                if (shown == _slips.size()) {
                    break;
                }
                engine::Image& slip = *_slips[shown++];
                engine::Transform& t = slip.GetTransform();
                if (!slip.GetGameObject().ActiveSelf()) {
                    slip.GetGameObject().SetActive(true);
                }
                t.SetPosition({p.position.x, p.position.y, 0.0f});
                // Each slip tumbles its own way: its heading plus a spin that grows with age.
                const float heading = std::atan2(p.velocity.y, p.velocity.x) * engine::kRadToDeg;
                t.SetLocalEulerAngles({0.0f, 0.0f, heading + p.ageSeconds * 520.0f});
                const float flutter =
                    0.35f + 0.65f * std::abs(std::cos(p.ageSeconds * 9.0f + p.velocity.x * 0.01f));
                t.SetLocalScale({p.size, p.size * flutter, 1.0f});
                slip.color = p.color;
            }
        }
        for (std::size_t i = shown; i < _shownLast; ++i) {
            _slips[i]->GetGameObject().SetActive(false);
        }
        _shownLast = shown;
    }

private:
    void Fit() {
        _scale = _frame.Scale();
        for (const Shot& shot : _shots) {
            shot.effect->startSpeed = kConfettiSpeed * shot.speedFactor * _scale;
            shot.effect->gravityModifier = kConfettiGravity * _scale / 9.81f;
        }
        for (engine::Image* slip : _slips) {
            slip->GetRectTransform().SetSizeDelta({kPieceWidth * _scale, kPieceHeight * _scale});
        }
    }

    engine::PortraitFrame& _frame;
    std::vector<Shot> _shots;
    std::vector<engine::Image*> _slips;
    std::size_t _shownLast = 0;
    float _scale = 0.0f;
};

// A flying gem keeps its size in points: set whenever it leaves the pool, so a gem flown after
// the window changed size is the right size again.
class SizedInPoints final : public engine::Component {
public:
    SizedInPoints(GameObject& owner, engine::PortraitFrame& frame, float points)
        : Component(owner), _frame(frame), _points(points) {}

    void OnEnable() override {
        const float side = _points * _frame.Scale();
        GetGameObject().GetComponent<engine::RectTransform>()->SetSizeDelta({side, side});
    }

private:
    engine::PortraitFrame& _frame;
    float _points;
};

engine::ParticleEffect& Emitter(GameObject& parent, const char* name, Vector2 at, float tiltDegrees,
                                Color color) {
    GameObject& o = Area(parent, name, at, at);
    o.layer = kNoCameraLayer;
    o.GetTransform().SetLocalEulerAngles({0.0f, 0.0f, tiltDegrees});
    auto& effect = o.AddComponent<engine::ParticleEffect>();
    effect.maxParticles = kConfettiPerEmitter;
    effect.playOnAwake = false;
    effect.looping = false;
    effect.durationSeconds = 0.5f;
    effect.rateOverTime = 0.0f;
    // A few small bursts, so the slips leave as a stream rather than one thin arc.
    constexpr int kBursts = 4;
    effect.bursts.clear();
    for (int i = 0; i < kBursts; ++i) {
        effect.bursts.push_back({0.08f * static_cast<float>(i), kConfettiPerEmitter / kBursts});
    }
    effect.startLifetimeSeconds = kConfettiLifetime;
    effect.spreadDegrees = 22.0f;
    effect.startSize = 1.0f;
    effect.endSize = 0.8f;
    effect.startColor = color;
    effect.endColor = {color.r, color.g, color.b, 0.0f};
    return effect;
}

engine::ParticleEffect& BuildConfetti(GameObject& root, GameObject& frame,
                                      engine::PortraitFrame& fit, const Theme& theme) {
    // The parent effect emits nothing itself: playing it plays the four corners.
    GameObject& confetti = Area(frame, "Confetti", {0, 0}, {1, 1});
    confetti.layer = kNoCameraLayer;
    auto& all = confetti.AddComponent<engine::ParticleEffect>();
    all.maxParticles = 0;
    all.playOnAwake = false;
    all.rateOverTime = 0.0f;
    std::vector<ConfettiSlips::Shot> shots{
        {&Emitter(confetti, "LeftSun", {0.04f, 0.0f}, -kConfettiTilt, theme.sun), 1.0f},
        {&Emitter(confetti, "LeftGem", {0.10f, 0.0f}, -kConfettiTilt * 0.6f, theme.gem), 0.86f},
        {&Emitter(confetti, "RightWater", {0.96f, 0.0f}, kConfettiTilt, theme.water), 0.93f},
        {&Emitter(confetti, "RightLeaf", {0.90f, 0.0f}, kConfettiTilt * 0.6f, theme.leafLight),
         0.8f},
    };

    // On the root, over the whole screen and the card: the slips are drawn last.
    GameObject& slipsArea = Area(root, "ConfettiSlips", {0, 0}, {1, 1});
    std::vector<engine::Image*> slips;
    const std::size_t count = shots.size() * static_cast<std::size_t>(kConfettiPerEmitter);
    slips.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        GameObject& slip = Area(slipsArea, "Slip", {0, 0}, {0, 0});
        engine::Image& image = Fill(slip, theme.sun);
        image.raycastTarget = false;
        slip.SetActive(false);
        slips.push_back(&image);
    }
    slipsArea.AddComponent<ConfettiSlips>(fit, std::move(shots), std::move(slips));
    return all;
}

// Shows a control that takes no taps (the extra reward once it is paid) as faded; looks only
// when the control's state changed.
class FadedWhenDisabled final : public engine::Component {
public:
    FadedWhenDisabled(GameObject& owner, engine::Button& button, engine::CanvasGroup& group)
        : Component(owner), _button(button), _group(group) {}

    void LateUpdate() override {
        if (_button.interactable == _shownInteractable) {
            return;
        }
        _shownInteractable = _button.interactable;
        _group.SetAlpha(_shownInteractable ? 1.0f : kFadedAlpha);
    }

private:
    static constexpr float kFadedAlpha = 0.45f;
    engine::Button& _button;
    engine::CanvasGroup& _group;
    bool _shownInteractable = true;
};

engine::Prefab FlyingGem(engine::PortraitFrame& frame) {
    return {"FlyingGem", [&frame](GameObject& root) {
                root.AddComponent<engine::RectTransform>();
                root.AddComponent<SizedInPoints>(frame, kFlyingGemPoints);
                engine::Image& gem = Fill(root, Color::White());
                gem.spriteName = kGemSprite;
                gem.preserveAspect = true;
                gem.raycastTarget = false;
            }};
}

}  // namespace

WinScreen BuildWinScreen(engine::Runtime& runtime, engine::Transform& gemsDestination,
                         const Theme& theme) {
    WinScreen screen;
    runtime.BeginConstruction();
    auto [root, frame, fit] = BuildVeiledScreen(runtime, "WinUI", theme);
    screen.root = &root;
    ScreenKit kit(fit, theme);

    kit.Label(frame, "Title", {0.05f, FromTop(226)}, {0.95f, FromTop(160)}, "Level won!",
              theme.title, theme.inkOnSky, engine::Font::Display, true);

    // The card: 460 × 520 points.
    const float side = FrameX(40);
    GameObject& card = kit.Card(frame, "Card", {side, FromTop(760)}, {1 - side, FromTop(240)});
    card.AddComponent<SlideIn>(fit, kCardSlidePoints, theme.slideSeconds);
    auto cardY = [](float pointsFromTop) { return 1.0f - pointsFromTop / 520.0f; };
    kit.Label(card, "RewardCaption", {0.05f, cardY(56)}, {0.95f, cardY(18)}, "Your reward",
              theme.body, theme.ink, engine::Font::Body);
    kit.Gem(card, "RewardGem", {0.24f, cardY(160)}, {0.44f, cardY(64)});
    screen.rewardText = &kit.Label(card, "RewardText", {0.44f, cardY(160)}, {0.76f, cardY(64)}, "",
                                   theme.score, theme.gemDeep);

    screen.extraRewardButton = &kit.Button(card, "_extraRewardButton", {0.06f, cardY(262)},
                                           {0.94f, cardY(188)}, "", theme.gem, theme.inkOnSky);
    GameObject& extra = screen.extraRewardButton->GetGameObject();
    kit.Label(extra, "Caption", {0.04f, 0.0f}, {0.62f, 1.0f}, "\u25B6  Watch an ad", theme.button,
              theme.inkOnSky);
    kit.Label(extra, "Plus", {0.60f, 0.0f}, {0.68f, 1.0f}, "+", theme.button, theme.inkOnSky);
    screen.extraRewardText = &kit.Label(extra, "ExtraRewardText", {0.66f, 0.0f}, {0.80f, 1.0f}, "",
                                        theme.button, theme.inkOnSky);
    kit.Gem(extra, "Gem", {0.80f, 0.12f}, {0.95f, 0.88f});
    extra.AddComponent<FadedWhenDisabled>(*screen.extraRewardButton,
                                          extra.AddComponent<engine::CanvasGroup>());
    screen.extraGemsAds = &extra.AddComponent<services::ExtraGemsAdsController>();
    screen.extraRewardButton->AddListener(screen.extraGemsAds,
                                          &services::ExtraGemsAdsController::ShowRewardedAdd);

    screen.continueButton =
        &kit.Button(card, "ContinueWithLoop", {0.06f, cardY(356)}, {0.94f, cardY(282)},
                    "Play on, faster  \u00BB", theme.leaf, theme.inkOnSky);
    kit.Label(card, "ContinueHint", {0.05f, cardY(390)}, {0.95f, cardY(360)},
              "The song starts again, one step faster", theme.small, theme.ink, engine::Font::Body);

    screen.noThanksButton =
        &kit.Button(card, "_noThanksButton", {0.22f, cardY(492)}, {0.78f, cardY(424)}, "No thanks",
                    theme.skyHorizon, theme.ink);
    GameObject& noThanks = screen.noThanksButton->GetGameObject();
    noThanks.AddComponent<engine::CanvasGroup>();
    screen.noThanks = &noThanks.AddComponent<ui::NoThanksButton>();

    GameObject& rewardObject = Area(frame, "GemsReward", {0.5f, 0.5f}, {0.5f, 0.5f});
    auto& reward = rewardObject.AddComponent<ui::GemsReward>();
    reward.GemPrefab = FlyingGem(fit);
    reward._destiny = &gemsDestination;
    screen.gemsReward = &reward;

    screen.confetti = &BuildConfetti(root, frame, fit, theme);

    auto& controller = root.AddComponent<ui::WinUI>();
    controller._rewardText = screen.rewardText;
    controller._extraRewardText = screen.extraRewardText;
    controller._extraRewardButton = screen.extraRewardButton;
    screen.controller = &controller;
    screen.continueButton->AddListener(&controller, &ui::WinUI::ContinueLevelWithLoop);
    screen.noThanksButton->AddListener(&controller, &ui::WinUI::BackToMainMenu);

    // The gems fly on a canvas of their own, outside the screen, so the last ones still land
    // in sight when the screen leaves before them.
    GameObject& flying = runtime.CreateObject("FlyingGems");
    auto& flyingCanvas = flying.AddComponent<engine::Canvas>();
    flyingCanvas.sortingOrder = kFlyingGemsSortingOrder;
    reward._canvas = &flyingCanvas;
    screen.flyingGems = &flyingCanvas;
    runtime.EndConstruction();
    root.SetActive(false);
    return screen;
}

}  // namespace boot::prefabs
