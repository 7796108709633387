/*
 * Builds the main menu, hidden, and returns pointers to the parts its caller needs. BuildMainMenu
 * makes the canvas, an opaque backdrop and a fitted portrait frame, then runs the header, list and
 * difficulty builders, which share one MainMenu struct and fill in its pointers; the controller is
 * wired after them because it copies those pointers. Song entries are not made directly: the
 * chooser gets a prefab whose callback runs BuildEntry on an entry object. Since list cells are
 * measured in pixels, MenuListFit checks each frame whether the width, scale or number of entries
 * has changed and lays the list out again.
 */
#include "boot/prefabs/MainMenuPrefab.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "boot/prefabs/ScreenKit.h"
#include "engine/audio/AudioSource.h"
#include "engine/fx/Material.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PortraitFrame.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "services/SongAdsController.h"
#include "ui/menu/ButtonController.h"
#include "ui/menu/DifficultChoser.h"
#include "ui/menu/DifficultUI.h"
#include "ui/menu/HapticsUI.h"
#include "ui/menu/LeaderBoardUI.h"
#include "ui/menu/MainMenuScoresUI.h"
#include "ui/menu/MainMenuUIController.h"
#include "ui/menu/ScrollingSongName.h"
#include "ui/menu/SongChoser.h"
#include "ui/menu/SongListNavigation.h"
#include "ui/menu/SongPreviewController.h"
#include "ui/menu/SongPreviewIcon.h"
#include "ui/menu/SongUI.h"
#include "ui/menu/StarLayout.h"
#include "ui/screens/SongStar.h"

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

// One song entry: a card of the list's width and this height, points.
constexpr float kEntryWidth = 540.0f - 2.0f * 16.0f;
constexpr float kEntryHeight = 112.0f;
// Entry fractions of a size in points.
constexpr float EX(float points) {
    // Entry fractions are not frame fractions: the card is 508 points wide, so EX(16) is about
    // 0.031, while X(16) of the 540-point frame is about 0.030. Use EX and EY only for children of
    // an entry.
    return points / kEntryWidth;
}
constexpr float EY(float points) {
    return points / kEntryHeight;
}
// The list starts below the header, points from the frame's top.
constexpr float kListTop = 164.0f;
// And ends above the banner ad's strip (7 % of the screen's height), points from the bottom.
constexpr float kListBottom = 76.0f;
// The round controls keep clear of the gem counter the menu is shown with, at the top right
// (its pill, 148 points wide, a margin and a gap), and of the developer's "Ads" control there.
constexpr float kRoundsRight = 16.0f + 148.0f + 12.0f;
// The rounded display face's average advance, in ems, for guessing a name's width.
constexpr float kNameAdvanceEm = 0.58f;

// Stars are drawn as text, so they take colour, shadow and size the way labels do.
constexpr const char* kStarGlyph = "\u2605";

// A soft rounded card, its corners kept round at any size.
constexpr auto& Panel = SlicedPanel;

// Texts whose sizes follow the frame.
class Typesetter {
public:
    // Keeps references only, so the frame and the theme must outlive the typesetter. It is meant
    // as a short-lived helper during building.
    Typesetter(engine::PortraitFrame& frame, const Theme& theme) : _frame(frame), _theme(theme) {}

    // Creates the text at a placeholder size of 1 and lets the frame set the real size from the
    // points, so the caller never deals in pixels.
    engine::Text& Label(GameObject& parent, std::string name, Vector2 min, Vector2 max,
                        std::string_view text, float points, Color color,
                        engine::Font font = engine::Font::Display, bool shadow = false,
                        engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
        engine::Text& label =
            engine::layout::Label(parent, std::move(name), min, max, text, 1, color, font);
        _frame.ScaleText(label, points);
        label.alignment = alignment;
        if (shadow) {
            label.shadowColor = _theme.shadow;
            // In pixels, from the scale at the time of the call: at 1.5 the shadow falls 3 pixels
            // right and 3 down.
            const float offset = 2.0f * _frame.Scale();
            label.shadowOffset = {offset, -offset};
        }
        return label;
    }

    // A rounded control in its colour with a white caption; the caption reads at 4.5:1 on the
    // deep colours.
    engine::Button& Button(GameObject& parent, std::string name, Vector2 min, Vector2 max,
                           std::string_view caption, Color fill) {
        GameObject& o = Area(parent, std::move(name), min, max);
        Panel(o, fill);
        auto& button = o.AddComponent<engine::Button>();
        // An empty caption makes no label at all, which leaves the face free for callers that add
        // their own icon, price or name.
        if (!caption.empty()) {
            Label(o, "Label", {0, 0}, {1, 1}, caption, _theme.button, _theme.inkOnSky);
        }
        return button;
    }

    engine::Image& Icon(GameObject& parent, std::string name, Vector2 min, Vector2 max,
                        const char* sprite, Color tint = Color::White()) {
        GameObject& o = Area(parent, std::move(name), min, max);
        engine::Image& image = Fill(o, tint);
        image.spriteName = sprite;
        image.preserveAspect = true;
        // Icons sit on top of controls, so they must let the pointer through to the button
        // beneath.
        image.raycastTarget = false;
        return image;
    }

    [[nodiscard]] float Scale() const { return _frame.Scale(); }
    [[nodiscard]] engine::PortraitFrame& Frame() const { return _frame; }

private:
    engine::PortraitFrame& _frame;
    const Theme& _theme;
};

// Keeps the list's grid cells and content height in step with the frame: cells are laid out in
// pixels, the frame's size in points changes with the window.
class MenuListFit final : public engine::Component {
public:
    MenuListFit(GameObject& owner, engine::PortraitFrame& frame, engine::RectTransform& view,
                engine::GridLayoutGroup& grid, ui::SongChoser& chooser, float extraPoints,
                float namePoints)
        : Component(owner),
          _frame(frame),
          _view(view),
          _grid(grid),
          _chooser(chooser),
          _extraPoints(extraPoints),
          _namePoints(namePoints) {}

    // Checked every frame, so a resized window or a changed song list is picked up without anyone
    // having to call Apply.
    void LateUpdate() override { Apply(); }

    // Does nothing unless an input has changed. Otherwise it stores the new inputs, sizes the
    // cells, has the chooser set the content's size, lays out the grid, and only then restarts the
    // names, which need the final widths.
    void Apply() {
        const float width = _view.Size().x;
        const float scale = _frame.Scale();
        // Exact float comparison is enough here, because the stored values are plain copies of
        // earlier readings and not results of a second calculation.
        if (width == _width && scale == _scale && _entries == _chooser.GetSongsUI().size()) {
            return;
        }
        _width = width;
        _scale = scale;
        _entries = _chooser.GetSongsUI().size();
        // Cells take the view's full width; at a scale of 1.5 an entry is 168 pixels high.
        _grid.cellSize = {width, kEntryHeight * scale};
        _chooser._extraSize = _extraPoints * scale;
        _chooser.SetSizeBySongs();
        _grid.ApplyLayout();
        // The name strips know their width only now that the cells are laid out.
        for (ui::SongUI* entry : _chooser.GetSongsUI()) {
            if (entry != nullptr && entry->_scrollingName != nullptr && entry->_text != nullptr) {
                // An estimate of the average character width in pixels, not a measurement: a
                // 20-point name at a scale of 1.5 would give 0.58 * 20 * 1.5 = 17.4.
                entry->_scrollingName->_pixelsPerCharacter = kNameAdvanceEm * _namePoints * scale;
                // Inactive entries still get the new width estimate, but their scrolling is not
                // started from here.
                if (entry->IsActiveAndEnabled()) {
                    entry->_scrollingName->StartScroll(entry->_text->GetText());
                }
            }
        }
    }

private:
    engine::PortraitFrame& _frame;
    engine::RectTransform& _view;
    engine::GridLayoutGroup& _grid;
    ui::SongChoser& _chooser;
    float _extraPoints;
    float _namePoints;
    // No real width or scale is negative, so the first Apply always gets past the early return,
    // even with an empty list.
    float _width = -1.0f;
    float _scale = -1.0f;
    std::size_t _entries = 0;
};

// Three stars share a strip 96 points wide, 32 points each. Each is a faint glyph with a lit one
// of the same size over it, and showing the star means activating only the lit one.
void BuildStars(GameObject& entry, Typesetter& type, const Theme& theme) {
    GameObject& stars = Area(entry, "Stars", {EX(92), EY(14)}, {EX(92 + 96), EY(50)});
    stars.AddComponent<ui::StarLayout>();
    static constexpr const char* kNames[] = {"Star1", "Star2", "Star3"};
    for (int i = 0; i < 3; ++i) {
        const float from = static_cast<float>(i) / 3.0f;
        GameObject& star = Area(stars, kNames[i], {from, 0.0f}, {from + 1.0f / 3.0f, 1.0f});
        auto& songStar = star.AddComponent<ui::SongStar>();
        type.Label(star, "Dark", {0, 0}, {1, 1}, kStarGlyph, theme.button,
                   theme.ink.WithAlpha(0.25f), engine::Font::Body);
        engine::Text& lit = type.Label(star, "Fill", {0, 0}, {1, 1}, kStarGlyph, theme.button,
                                       theme.sun, engine::Font::Body);
        lit.shadowColor = theme.sunDeep;
        lit.shadowOffset = {0.0f, -1.5f * type.Scale()};
        // The star component holds the lit glyph's object, not its text, and it starts inactive so
        // a new entry shows no stars won.
        songStar._fill = &lit.GetGameObject();
        songStar._fill->SetActive(false);
        songStar._popSeconds = theme.popSeconds;
    }
}

// All three controls fill the same rectangle, 152 by 56 points at the entry's right, and none is
// hidden here. The ButtonController on their parent receives the pointers. The click handlers are
// all methods of this entry's SongUI, so it must exist before this is called.
void BuildControls(GameObject& entry, Typesetter& type, const Theme& theme, ui::SongUI& songUI) {
    GameObject& controls =
        Area(entry, "Controls", {1.0f - EX(12 + 152), EY(28)}, {1.0f - EX(12), 1.0f - EY(28)});
    auto& buttons = controls.AddComponent<ui::ButtonController>();

    buttons._play = &type.Button(controls, "_play", {0, 0}, {1, 1}, "Play", theme.leafDark);
    buttons._play->AddListener(&songUI, &ui::SongUI::SongChosen);

    buttons._payToPlay = &type.Button(controls, "_payToPlay", {0, 0}, {1, 1}, "", theme.gemDeep);
    GameObject& pay = buttons._payToPlay->GetGameObject();
    type.Icon(pay, "Gem", {0.06f, 0.1f}, {0.36f, 0.9f}, "gem");
    // Blank at first, as the price belongs to a song and the entry is built before it has one.
    buttons._priceText =
        &type.Label(pay, "Price", {0.34f, 0.0f}, {0.92f, 1.0f}, "", theme.button, theme.inkOnSky);
    buttons._payToPlay->AddListener(&songUI, &ui::SongUI::BuySong);

    buttons._addToPlay = &type.Button(controls, "_addToPlay", {0, 0}, {1, 1}, "", theme.waterDeep);
    GameObject& ad = buttons._addToPlay->GetGameObject();
    type.Icon(ad, "Ad", {0.06f, 0.18f}, {0.32f, 0.82f}, "watch_ad");
    type.Label(ad, "Label", {0.30f, 0.0f}, {0.96f, 1.0f}, "Watch ad", theme.body, theme.inkOnSky);
    buttons._addToPlay->AddListener(&songUI, &ui::SongUI::UnlockSongByAd);
}

// The preview control: a round button holding a little record that spins while its excerpt
// plays, at 33 1/3 turns a minute.
void BuildPreviewControl(GameObject& slot, Typesetter& type, ui::SongUI& songUI) {
    GameObject& control = Area(slot, "PlayPreview", {0, 0}, {1, 1});
    Fill(control, Color::White()).spriteName = kRoundSprite;
    control.AddComponent<engine::Button>().AddListener(&songUI, &ui::SongUI::PlayPreview);
    engine::Image& record =
        type.Icon(control, "PreviewIcon", {0.14f, 0.14f}, {0.86f, 0.86f}, "preview");
    // Degrees a second: 33 1/3 turns a minute times 360, divided by 60, is 200.
    record.GetGameObject().AddComponent<ui::SongPreviewIcon>()._speed = 200.0f;
}

// Fills one empty entry object; run by the chooser's prefab callback, so it must depend on nothing
// but its arguments. SongUI is added before the preview and play controls because their buttons
// register listeners on it.
void BuildEntry(GameObject& entry, engine::PortraitFrame& frame, const Theme& theme) {
    Typesetter type(frame, theme);
    entry.AddComponent<engine::RectTransform>();
    // The selection ring, behind the card: a sun-coloured edge around it.
    GameObject& highlight =
        Area(entry, ui::SongListNavigation::kHighlightName, {0.0f, EY(2)}, {1.0f, 1.0f - EY(2)});
    Panel(highlight, theme.sun);
    highlight.GetComponent<engine::Image>()->raycastTarget = false;
    highlight.SetActive(false);

    // Inset five points further than the ring on every side, which is the width of the coloured
    // edge that shows when the entry is selected.
    GameObject& card = Area(entry, "Card", {EX(5), EY(7)}, {1.0f - EX(5), 1.0f - EY(7)});
    Panel(card, theme.panel);
    auto& songUI = entry.AddComponent<ui::SongUI>();

    // Where the preview's control goes: left of the name, a thumb wide.
    GameObject& slot =
        Area(entry, "PreviewSlot", {EX(16), 0.5f - EY(28)}, {EX(16 + 56), 0.5f + EY(28)});
    BuildPreviewControl(slot, type, songUI);

    // Runs from 84 points to 176 before the right edge, where the 152-point controls and a
    // 12-point margin on each side begin. That leaves 248 points for the name, and the mask cuts
    // off whatever is longer.
    GameObject& strip = Area(entry, "Name", {EX(84), 0.5f}, {1.0f - EX(12 + 152 + 12), EY(100)});
    strip.AddComponent<engine::RectMask>();
    auto& scroll = strip.AddComponent<engine::ScrollRect>();
    scroll.vertical = false;
    scroll.inertia = false;
    GameObject& content = Area(strip, "NameContent", {0, 0}, {1, 1});
    auto* contentRect = content.GetComponent<engine::RectTransform>();
    // Fixed to the strip's left edge instead of stretched across it, so the content can be wider
    // than the strip; with the pivot on the left it grows to the right only.
    contentRect->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    contentRect->SetPivot({0.0f, 0.5f});
    scroll.content = contentRect;
    songUI._text = &type.Label(content, "NameText", {0, 0}, {1, 1}, "", theme.button, theme.ink,
                               engine::Font::Display, false, engine::TextAnchor::MiddleLeft);
    auto& name = strip.AddComponent<ui::ScrollingSongName>();
    name._scrollRect = &scroll;
    // A first value from the scale at build time; MenuListFit replaces it when it next lays out
    // the list.
    name._pixelsPerCharacter = kNameAdvanceEm * theme.button * frame.Scale();

    BuildStars(entry, type, theme);
    BuildControls(entry, type, theme, songUI);
}

// Lays out the title, three round controls and the scores line, and stores the buttons and
// components in the menu. The haptics button is wired here; the leaderboard and settings buttons
// get no listener and are only handed on.
void BuildHeader(GameObject& frame, Typesetter& type, const Theme& theme,
                 const MainMenuSettings& settings, MainMenu& menu) {
    type.Label(frame, "Title", {X(16), 1.0f - Y(76)}, {X(300), 1.0f - Y(16)}, "Sprout", theme.title,
               theme.inkOnSky, engine::Font::Display, true, engine::TextAnchor::MiddleLeft);

    // Round controls at the top right, a thumb wide each.
    GameObject& leaderboard = Area(frame, "_leaderboardButton",
                                   {1.0f - X(kRoundsRight + 56 + 12 + 56), 1.0f - Y(16 + 56)},
                                   {1.0f - X(kRoundsRight + 56 + 12), 1.0f - Y(16)});
    Fill(leaderboard, Color::White()).spriteName = kRoundSprite;
    menu.leaderboardButton = &leaderboard.AddComponent<engine::Button>();
    engine::Image& trophy = type.Icon(leaderboard, "Icon", {0.22f, 0.22f}, {0.78f, 0.78f}, "");
    auto& icons = trophy.GetGameObject().AddComponent<ui::LeaderBoardUI>();
    // All three fields name the same sprite, so the trophy appears whichever of them the component
    // picks.
    icons._androidIcon = "trophy";
    icons._iosIcon = "trophy";
    icons._genericIcon = "trophy";

    // Measured from the right edge, the controls take 176 to 232 points for haptics, 244 to 300
    // for the leaderboard and 312 to 368 for settings: 56 each with 12 between. A change to one
    // position has to be carried through to the others.
    GameObject& openSettings =
        Area(frame, "OpenSettings", {1.0f - X(kRoundsRight + 3 * 56 + 2 * 12), 1.0f - Y(16 + 56)},
             {1.0f - X(kRoundsRight + 2 * 56 + 2 * 12), 1.0f - Y(16)});
    Fill(openSettings, Color::White()).spriteName = kRoundSprite;
    menu.settingsButton = &openSettings.AddComponent<engine::Button>();
    type.Icon(openSettings, "Icon", {0.2f, 0.2f}, {0.8f, 0.8f}, "settings");

    GameObject& haptics =
        Area(frame, "ActiveDeactiveHaptics", {1.0f - X(kRoundsRight + 56), 1.0f - Y(16 + 56)},
             {1.0f - X(kRoundsRight), 1.0f - Y(16)});
    Fill(haptics, Color::White()).spriteName = kRoundSprite;
    auto& hapticsButton = haptics.AddComponent<engine::Button>();
    type.Icon(haptics, "Icon", {0.2f, 0.2f}, {0.8f, 0.8f}, "haptics");
    auto& hapticsUI = haptics.AddComponent<ui::HapticsUI>();
    hapticsUI._cross = &type.Icon(haptics, "Cross", {0.16f, 0.16f}, {0.84f, 0.84f}, "cross");
    // The cross lies over the icon and starts hidden, so the control first reads as switched on.
    hapticsUI._cross->GetGameObject().SetActive(false);
    hapticsUI._haptics = settings.haptics;
    hapticsButton.AddListener(&hapticsUI, &ui::HapticsUI::ActiveDeactiveHaptics);
    menu.hapticsUI = &hapticsUI;

    // The scores line on a soft shade, so white type reads over the sky. The gem balance is the
    // screens' own gem counter, shown with the menu.
    GameObject& scores =
        Area(frame, "Scores", {X(16), 1.0f - Y(152)}, {1.0f - X(16), 1.0f - Y(100)});
    Panel(scores, theme.shade);
    // The shade is only a background, so it takes no taps. The lookup relies on Panel having added
    // an Image to this object.
    scores.GetComponent<engine::Image>()->raycastTarget = false;
    auto& scoresUI = scores.AddComponent<ui::MainMenuScoresUI>();
    type.Label(scores, "LastCaption", {0.04f, 0.0f}, {0.22f, 1.0f}, "Last", theme.small,
               theme.inkOnSky, engine::Font::Body, false, engine::TextAnchor::MiddleLeft);
    scoresUI._lastSongScoreText =
        &type.Label(scores, "LastSongScore", {0.20f, 0.0f}, {0.52f, 1.0f}, " ", theme.button,
                    theme.inkOnSky, engine::Font::Display, true, engine::TextAnchor::MiddleLeft);
    type.Label(scores, "BestCaption", {0.54f, 0.0f}, {0.70f, 1.0f}, "Best", theme.small,
               theme.inkOnSky, engine::Font::Body, false, engine::TextAnchor::MiddleLeft);
    scoresUI._highestScoreText =
        &type.Label(scores, "HighestScore", {0.68f, 0.0f}, {0.98f, 1.0f}, "0", theme.button,
                    theme.sun, engine::Font::Display, true, engine::TextAnchor::MiddleLeft);
    menu.scoresUI = &scoresUI;
}

// Nests the scrolling list: a masked view with the scroll rect, in it the content with the grid,
// the chooser and its helpers. In the 960-point frame the view is 720 points high, so a little
// over six entries of 112 points are in sight.
void BuildList(engine::Runtime& runtime, GameObject& frame, engine::PortraitFrame& fit,
               const Theme& theme, const MainMenuSettings& settings, MainMenu& menu) {
    GameObject& view =
        Area(frame, "SongList", {X(16), Y(kListBottom)}, {1.0f - X(16), 1.0f - Y(kListTop)});
    view.AddComponent<engine::RectMask>();
    // Clear, but it catches the pointer, so a drag between two cards scrolls too.
    Fill(view, Color::Clear());
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    scroll.horizontal = false;
    // One step of scrolling moves half an entry, 56 points, converted to pixels with the scale at
    // build time.
    scroll.scrollSensitivity = kEntryHeight * 0.5f * fit.Scale();
    menu.scrollRect = &scroll;

    GameObject& content = runtime.CreateObject("Songs", &view.GetTransform());
    auto& contentRect = content.AddComponent<engine::RectTransform>();
    // Stretched along the view's top edge with the pivot at the top, so the content follows the
    // view's width and grows downwards. Its height stays zero until the chooser sizes it.
    contentRect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    contentRect.SetPivot({0.5f, 1.0f});
    contentRect.SetSizeDelta({0.0f, 0.0f});
    contentRect.SetAnchoredPosition({0.0f, 0.0f});
    scroll.content = &contentRect;
    auto& grid = content.AddComponent<engine::GridLayoutGroup>();
    grid.constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = 1;
    menu.songAds = &content.AddComponent<services::SongAdsController>();
    // The excerpts' player, below the list; it has no rect, so the grid leaves it out.
    GameObject& preview = runtime.CreateObject("SongPreviewController", &content.GetTransform());
    menu.preview = &preview.AddComponent<ui::SongPreviewController>();
    runtime.CreateObject("PreviewSource", &preview.GetTransform())
        .AddComponent<engine::AudioSource>();
    auto& chooser = content.AddComponent<ui::SongChoser>();
    // The callback can run long after this function has returned. The frame is captured as a
    // pointer to a component that lives in the menu, while the theme is copied, so the caller's
    // theme need not outlive the call.
    engine::PortraitFrame* framePtr = &fit;
    chooser._SongUIPrefab = engine::Prefab{
        "SongEntry", [framePtr, theme](GameObject& entry) { BuildEntry(entry, *framePtr, theme); }};
    menu.songChooser = &chooser;
    auto& navigation = content.AddComponent<ui::SongListNavigation>();
    navigation._songChooser = &chooser;
    navigation._scrollRect = &scroll;
    menu.navigation = &navigation;

    // Sits on the view, whose width it reads, and is added last because it needs the grid and the
    // chooser. The direct Apply gives the grid its cell size now instead of at the first
    // LateUpdate.
    auto& listFit =
        view.AddComponent<MenuListFit>(fit, *view.GetComponent<engine::RectTransform>(), grid,
                                       chooser, settings.extraSizePoints, theme.button);
    listFit.Apply();
}

void BuildDifficulties(GameObject& frame, Typesetter& type, const Theme& theme,
                       const MainMenuSettings& settings, MainMenu& menu) {
    // With no difficulties the card keeps the height of one row instead of shrinking to its title.
    const auto rows = static_cast<float>(std::max<std::size_t>(settings.difficulties.size(), 1));
    const float rowPoints = 64.0f;
    // 72 points for the title, 64 for each row and 16 below: three difficulties make 280 points,
    // or 140 either side of the frame's middle.
    const float height = 72.0f + rows * rowPoints + 16.0f;
    GameObject& card = Area(frame, "DifficultChoser", {X(48), 0.5f - Y(height * 0.5f)},
                            {1.0f - X(48), 0.5f + Y(height * 0.5f)});
    Panel(card, theme.panel);
    type.Label(card, "Title", {0.05f, 1.0f - 64.0f / height}, {0.95f, 1.0f - 8.0f / height},
               "Difficulty", theme.button, theme.ink);
    int row = 0;
    for (const gameplay::Difficult& difficult : settings.difficulties) {
        // Positions count down from the card's top. With three rows, the second has its top at 1 -
        // 136/280, about 0.51, and its bottom 56/280 lower, about 0.31; the 8 points left of each
        // 64 separate the rows.
        const float top = 1.0f - (72.0f + static_cast<float>(row) * rowPoints) / height;
        const float bottom = top - (rowPoints - 8.0f) / height;
        engine::Button& button =
            type.Button(card, difficult._name, {0.06f, bottom}, {0.94f, top}, "", theme.leafDark);
        GameObject& entry = button.GetGameObject();
        auto& difficultUI = entry.AddComponent<ui::DifficultUI>();
        difficultUI._difficult = difficult;
        difficultUI._nameText = &type.Label(
            entry, "Name", {0.06f, 0.0f}, {0.6f, 1.0f}, difficult._name, theme.button,
            theme.inkOnSky, engine::Font::Display, false, engine::TextAnchor::MiddleLeft);
        difficultUI._highscoreText =
            &type.Label(entry, "Highscore", {0.6f, 0.0f}, {0.94f, 1.0f}, "0", theme.button,
                        theme.sun, engine::Font::Display, false, engine::TextAnchor::MiddleRight);
        button.AddListener(&difficultUI, &ui::DifficultUI::DifficultChosen);
        ++row;
    }
    menu.difficultChooser = &card.AddComponent<ui::DifficultChoser>();
}

}  // namespace

// Writes the day colours into the material it is given and switches the stars off. The menu's
// backdrop uses the same top colour.
void DaySky(engine::Material& sky, const Theme& theme) {
    sky.SetColor("_TopColor", theme.skyTop);
    sky.SetColor("_HorizonColor", theme.skyHorizon);
    sky.SetFloat("_EnableStars", 0.0f);
}

// The returned pointers refer to objects that belong to the scene, so they are good only as long
// as the menu's objects exist.
MainMenu BuildMainMenu(engine::Runtime& runtime, const MainMenuSettings& settings,
                       const Theme& theme) {
    MainMenu menu;
    runtime.BeginConstruction();
    GameObject& root = runtime.CreateObject("MainMenu");
    root.AddComponent<engine::Canvas>();
    menu.root = &root;

    // Opaque over the whole window: the level's world (plant, rails, band) waits behind the menu
    // and would show through its cards.
    GameObject& backdrop = Area(root, "Backdrop", {0, 0}, {1, 1});
    // The backdrop only hides what is behind it and takes no part in pointer handling.
    Fill(backdrop, theme.skyTop).raycastTarget = false;

    GameObject& frame = Area(root, "Frame", {0, 0}, {1, 1});
    auto& fit = frame.AddComponent<engine::PortraitFrame>();
    // Fitted before the builders run, because they read the frame's scale for shadows, scroll
    // steps and the list's cells.
    fit.Fit();
    menu.frame = &fit;
    Typesetter type(fit, theme);

    BuildHeader(frame, type, theme, settings, menu);
    BuildList(runtime, frame, fit, theme, settings, menu);
    BuildDifficulties(frame, type, theme, settings, menu);

    // These fields are copied from the menu struct, so this has to come after the list, header and
    // difficulty builders, or the pointers would not be set yet.
    auto& controller = root.AddComponent<ui::MainMenuUIController>();
    controller._songChooser = menu.songChooser;
    controller._difficultChooser = menu.difficultChooser;
    controller._leaderboardButton = menu.leaderboardButton;
    menu.controller = &controller;

    // The difficulty card is switched off by itself as well as with the root, so showing the menu
    // does not bring the card up with it.
    menu.difficultChooser->GetGameObject().SetActive(false);
    root.SetActive(false);
    runtime.EndConstruction();
    return menu;
}

}  // namespace boot::prefabs
