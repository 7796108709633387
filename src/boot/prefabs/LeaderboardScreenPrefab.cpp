/*
 * Builds the leaderboard overlay: a canvas root that carries the overlay component, a veil over
 * the whole screen, and in it a fitted portrait frame with the card, its rows, a text for the
 * empty list and a Close button. Pointers to these parts go straight into the overlay's fields, so
 * the overlay works on the objects made here and creates none of them in this code. Everything
 * happens between BeginConstruction and EndConstruction, and the frame is fitted before any text
 * is scaled by it. Rows leave here blank and inactive.
 */
#include "boot/prefabs/LeaderboardScreenPrefab.h"

#include <string>

#include "boot/prefabs/ScreenKit.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PortraitFrame.h"
#include "engine/ui/Text.h"
#include "platform/LeaderboardOverlay.h"

namespace boot::prefabs {

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::layout::Area;
using engine::layout::Fill;

constexpr auto& X = FrameX;
constexpr auto& Panel = SlicedPanel;

// Card fractions of the frame, and of the card for the list of lines.
constexpr float kCardBottom = 0.16f;
constexpr float kCardTop = 0.84f;
constexpr float kListTop = 0.80f;
constexpr float kListBottom = 0.20f;

// The size of 1 given to the layout helper is only a placeholder: ScaleText then sets the size in
// points, so the text follows the frame.
engine::Text& Label(engine::PortraitFrame& frame, GameObject& parent, std::string name, Vector2 min,
                    Vector2 max, std::string_view text, float points, engine::Color color,
                    engine::Font font, engine::TextAnchor alignment) {
    engine::Text& label =
        engine::layout::Label(parent, std::move(name), min, max, text, 1, color, font);
    label.alignment = alignment;
    frame.ScaleText(label, points);
    return label;
}

}  // namespace

platform::LeaderboardOverlay& BuildLeaderboardScreen(engine::Runtime& runtime,
                                                     platform::LocalGameServices& services,
                                                     const Theme& theme) {
    // Every object and component below has to be made before the matching EndConstruction, and a
    // return in between would leave construction open.
    runtime.BeginConstruction();
    GameObject& root = runtime.CreateObject("Leaderboard overlay");
    root.AddComponent<engine::Canvas>().sortingOrder = platform::LeaderboardOverlay::kSortingOrder;
    auto& overlay = root.AddComponent<platform::LeaderboardOverlay>(services);

    // Over the whole screen, so the menu below takes no tap while it is open.
    GameObject& screen = Area(root, "Leaderboard", {0, 0}, {1, 1});
    Fill(screen, theme.veil);
    overlay._screen = &screen;
    GameObject& frameObject = Area(screen, "Frame", {0, 0}, {1, 1});
    auto& frame = frameObject.AddComponent<engine::PortraitFrame>();
    frame.Fit();

    // X turns points of the 540-wide frame into a fraction: X(32) is about 0.059, so the card
    // spans roughly 0.059 to 0.941.
    GameObject& card = Area(frameObject, "Card", {X(32), kCardBottom}, {1.0f - X(32), kCardTop});
    Panel(card, theme.panel);
    // The panel art is 92 % white: a second layer keeps the menu's names from ghosting through
    // under the lines.
    Panel(Area(card, "Backing", {0, 0}, {1, 1}), theme.panel);
    Label(frame, card, "Title", {0.05f, 0.89f}, {0.95f, 0.98f}, "Leaderboard", theme.title,
          theme.ink, engine::Font::Display, engine::TextAnchor::MiddleCenter);
    Label(frame, card, "Caption", {0.05f, 0.84f}, {0.95f, 0.89f}, "Best totals of all songs",
          theme.small, theme.ink, engine::Font::Body, engine::TextAnchor::MiddleCenter);

    GameObject& list = Area(card, "Lines", {0.06f, kListBottom}, {0.94f, kListTop});
    // A line's share of the list's height, so that kRows lines fill it exactly whatever kRows is.
    constexpr float kLine = 1.0f / platform::LeaderboardOverlay::kRows;
    constexpr float kGap = 0.08f;  // of a line, between lines
    for (int i = 0; i < platform::LeaderboardOverlay::kRows; ++i) {
        // A reference into the overlay's own array, so the assignments below fill the overlay. The
        // array needs at least kRows elements.
        platform::LeaderboardOverlay::Row& row = overlay._rows[static_cast<std::size_t>(i)];
        const float top = 1.0f - kLine * static_cast<float>(i);
        // Half the gap is taken off the top and half off the bottom. With ten rows, for example,
        // the first line would span 0.904 to 0.996 of the list, leaving 0.008 between neighbours.
        GameObject& line =
            Area(list, "Line " + std::to_string(i + 1), {0.0f, top - kLine + kLine * kGap * 0.5f},
                 {1.0f, top - kLine * kGap * 0.5f});
        row.root = &line;
        row.background = &Panel(line, theme.skyHorizon);
        row.rank = &Label(frame, line, "Rank", {0.03f, 0.0f}, {0.15f, 1.0f}, "", theme.body,
                          theme.ink, engine::Font::Display, engine::TextAnchor::MiddleCenter);
        row.player = &Label(frame, line, "Player", {0.17f, 0.0f}, {0.62f, 1.0f}, "", theme.body,
                            theme.ink, engine::Font::Body, engine::TextAnchor::MiddleLeft);
        row.score = &Label(frame, line, "Score", {0.62f, 0.0f}, {0.96f, 1.0f}, "", theme.body,
                           theme.ink, engine::Font::Display, engine::TextAnchor::MiddleRight);
        line.SetActive(false);
    }
    // The same colour the rows are built with, kept beside the player's own so that a row can be
    // switched between them.
    overlay._rowColor = theme.skyHorizon;
    overlay._yourRowColor = theme.leafLight;
    overlay._empty = &Label(frame, list, "No totals", {0.0f, 0.55f}, {1.0f, 0.9f},
                            "No totals yet.\nPlay a song to set yours.", theme.body, theme.ink,
                            engine::Font::Body, engine::TextAnchor::MiddleCenter);

    overlay._close =
        &engine::layout::ButtonWithLabel(card, "Close", {0.25f, 0.04f}, {0.75f, 0.14f}, "Close", 1,
                                         theme.leafDark, theme.inkOnSky, engine::Font::Display);
    // Relies on the helper having put an Image on the button's own object. The sliced panel sprite
    // then gives Close the card's rounded corners.
    auto* closeImage = overlay._close->GetGameObject().GetComponent<engine::Image>();
    closeImage->spriteName = kPanelSprite;
    closeImage->type = engine::Image::Type::Sliced;
    if (auto* caption = overlay._close->GetGameObject().GetComponentInChildren<engine::Text>()) {
        frame.ScaleText(*caption, theme.button);
    }
    runtime.EndConstruction();
    return overlay;
}

}  // namespace boot::prefabs
