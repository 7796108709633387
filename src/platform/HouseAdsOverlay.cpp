/*
 * Builds the ad widgets once, then keeps them in step with the ads SDK. Update advances the SDK
 * each frame and calls Refresh when its revision differs from the one last drawn; Refresh reads
 * the whole state again and switches panels and texts to match. Clicks go the other way, from
 * button listeners into the SDK, and what they change there is drawn by a later Update. Awake has
 * to run first, because the widget pointers are null until Build has filled them.
 */
#include "platform/HouseAdsOverlay.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/loop/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PortraitFrame.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/HouseAdsSdk.h"

namespace platform {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

constexpr Color kShade{0.05f, 0.06f, 0.09f, 0.96f};
constexpr Color kCard{0.16f, 0.42f, 0.25f, 1.0f};
constexpr Color kInk{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kControl{0.9f, 0.9f, 0.9f, 1.0f};
constexpr Color kDarkInk{0.1f, 0.1f, 0.1f, 1.0f};
// Type inside the portrait frame, in points of its 960-high reference.
constexpr float kFramedSmallPoints = 16.0f;
constexpr float kFramedNormalPoints = 24.0f;

using engine::layout::Area;
using engine::layout::Fill;
using engine::layout::Label;

engine::Button& ButtonIn(GameObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax,
                         std::string_view text, int fontSize) {
    return engine::layout::ButtonWithLabel(parent, name, anchorMin, anchorMax, text, fontSize,
                                           kControl, kDarkInk);
}

// The label starts at size 1 as a stand-by value; ScaleText is then given the real size in points,
// so framed type follows the frame and not the window.
void FramedLabel(engine::PortraitFrame& frame, GameObject& parent, Vector2 anchorMin,
                 Vector2 anchorMax, std::string_view text, float points, Color ink) {
    engine::Text& label = Label(parent, "Text", anchorMin, anchorMax, text, 1, ink);
    frame.ScaleText(label, points);
}

}  // namespace

HouseAdsOverlay::HouseAdsOverlay(engine::GameObject& owner, HouseAdsSdk& sdk)
    : Component(owner), _sdk(sdk) {}

void HouseAdsOverlay::Awake() {
    GetRuntime().DontDestroyOnLoad(GetGameObject());
    Build();
    Refresh();
}

void HouseAdsOverlay::Build() {
    GameObject& root = GetGameObject();
    root.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
    // Whole-number sizes with a lower limit for small windows: a height of 1080 gives 49, 27 and
    // 18, while 400 gives 18, 10 and 9, the last raised from 6. They are worked out once here, so
    // a later resize does not change them.
    const int screenHeight = GetRuntime().GetScreen().Height();
    const int big = std::max(12, screenHeight / 22);
    const int normal = std::max(10, screenHeight / 40);
    const int small = std::max(9, screenHeight / 60);

    // Banner strip and MREC first, so a full-screen ad or the debugger covers them. They sit in
    // the screens' portrait frame: on a letterboxed window they belong to the game's column, and
    // their type follows its height rather than the window's.
    GameObject& frameObject = Area(root, "Frame", {0, 0}, {1, 1});
    auto& frame = frameObject.AddComponent<engine::PortraitFrame>();
    frame.Fit();
    _banner = &Area(frameObject, "Banner", {0.0f, 0.0f}, {1.0f, 0.07f});
    // Refresh recolours the banner's Image without a null check, so this object must keep one.
    Fill(*_banner, Color::White());
    _bannerButton = &_banner->AddComponent<engine::Button>();
    FramedLabel(frame, *_banner, {0.02f, 0.0f}, {0.98f, 1.0f},
                "Sprout house ad: new songs every week", kFramedSmallPoints, kDarkInk);

    _mrec = &Area(frameObject, "MREC", {0.15f, 0.08f}, {0.85f, 0.3f});
    Fill(*_mrec, kCard);
    FramedLabel(frame, *_mrec, {0, 0}, {1, 1}, "Sprout house ad", kFramedNormalPoints, kInk);

    _fullscreen = &Area(root, "Fullscreen ad", {0, 0}, {1, 1});
    Fill(*_fullscreen, kShade);  // also keeps clicks off the screens below
    _title = &Label(*_fullscreen, "Title", {0.05f, 0.85f}, {0.95f, 0.95f}, kTitle, big, kInk);
    GameObject& card = Area(*_fullscreen, "Card", {0.1f, 0.3f}, {0.9f, 0.8f});
    Fill(card, kCard);
    // The button is on the card alone, so a press on the shade around it is not an ad click.
    _adBody = &card.AddComponent<engine::Button>();
    Label(card, "Text", {0.05f, 0.05f}, {0.95f, 0.95f},
          "Grow your plant to the beat.\nSprout: the rhythm game on this very screen.", normal,
          kInk);
    _countdown = &Label(*_fullscreen, "Countdown", {0.1f, 0.18f}, {0.9f, 0.27f}, "", normal, kInk);
    _close = &ButtonIn(*_fullscreen, "Close", {0.7f, 0.955f}, {0.97f, 0.995f}, "Close", small);

    _debugger = &Area(root, "Mediation debugger", {0, 0}, {1, 1});
    Fill(*_debugger, kShade);
    Label(*_debugger, "Title", {0.05f, 0.88f}, {0.95f, 0.96f}, "Mediation debugger", big, kInk);
    _debuggerList = &Label(*_debugger, "Ad units", {0.05f, 0.2f}, {0.95f, 0.86f}, "", normal, kInk);
    _debuggerList->alignment = engine::TextAnchor::UpperLeft;
    _debuggerClose = &ButtonIn(*_debugger, "Close", {0.3f, 0.06f}, {0.7f, 0.14f}, "Close", normal);

    _close->AddListener([this] { _sdk.Close(); });
    _adBody->AddListener([this] { _sdk.Click(); });
    _bannerButton->AddListener([this] { _sdk.ClickBanner(); });
    _debuggerClose->AddListener([this] { _sdk.CloseMediationDebugger(); });
}

void HouseAdsOverlay::Update() {
    // Ticking first means that whatever this frame's step changes, callbacks included, is drawn in
    // the same frame.
    _sdk.Tick(GetRuntime().GetTime().DeltaTime());
    if (_sdk.Revision() != _shownRevision) {
        Refresh();
    }
}

void HouseAdsOverlay::Refresh() {
    _shownRevision = _sdk.Revision();
    // A banner must be both asked for and loaded to be returned, so the strip goes away while its
    // unit loads again.
    _banner->SetActive(_sdk.VisibleBanner() != nullptr);
    if (const HouseAdUnit* banner = _sdk.VisibleBanner()) {
        _banner->GetComponent<engine::Image>()->color = banner->background;
    }
    _mrec->SetActive(_sdk.VisibleMRec() != nullptr);

    const HouseAdUnit* showing = _sdk.ShowingUnit();
    _fullscreen->SetActive(showing != nullptr);
    if (showing != nullptr) {
        // A fixed buffer: this runs once a second while an ad counts down.
        char line[48];
        const int left = _sdk.CountdownSecondsLeft();
        const bool rewarded = showing->kind == HouseAdKind::Rewarded ||
                              showing->kind == HouseAdKind::RewardedInterstitial;
        // With a 5 second countdown a rewarded ad reads "Reward in 5" down to "Reward in 1", then
        // "Reward earned": the SDK grants the reward in the same step that brings the count to 0.
        // Other kinds show the bare number and then an empty text.
        if (rewarded) {
            if (_sdk.RewardEarned()) {
                std::snprintf(line, sizeof line, "Reward earned");
            } else {
                std::snprintf(line, sizeof line, "Reward in %d", left);
            }
        } else if (left > 0) {
            std::snprintf(line, sizeof line, "%d", left);
        } else {
            line[0] = '\0';
        }
        _countdown->SetText(line);
    }

    _debugger->SetActive(_sdk.DebuggerOpen());
    // The list is rebuilt only while the panel is open, which spares the string work on countdown
    // redraws.
    if (_sdk.DebuggerOpen()) {
        RefreshDebugger();
    }
}

void HouseAdsOverlay::RefreshDebugger() {
    std::string list = "SDK: ";
    list += _sdk.StatusText();
    for (const HouseAdUnit& unit : _sdk.Units()) {
        list += '\n';
        list += HouseAdsSdk::KindName(unit.kind);
        list += "  ";
        // Naming string_view gives both branches that type, so the id is appended without a
        // temporary std::string.
        list += unit.adUnitId.empty() ? std::string_view("(no id)") : unit.adUnitId;
        list += "  ";
        list += HouseAdsSdk::StateName(unit.state);
        // lastError keeps its value after a later load succeeds, so it is printed for the Failed
        // state alone.
        if (unit.state == HouseAdState::Failed) {
            list += " (";
            list += AdErrorCodeName(unit.lastError);
            list += ')';
        }
    }
    _debuggerList->SetText(list);
}

}  // namespace platform
