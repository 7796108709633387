/*
 * Builds the object trees of the settings screen and the offset calibration screen and connects
 * them to their logic. For each one, Screen makes the root with its canvas, frame and card, CardOf
 * finds that card again, and a local Parts fills it with texts, rows and buttons. The screen
 * component sits on the root; the builders store pointers to the controls in its fields and add
 * its methods as listeners, so a tap goes straight to the component. The two components get no
 * pointer to each other here: BuildSettingsScreens joins them through their signals once both
 * exist.
 */
#include "boot/prefabs/SettingsScreensBuilder.h"

#include <string>
#include <string_view>

#include "boot/prefabs/ScreenKit.h"
#include "engine/audio/AudioSource.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PortraitFrame.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ui/settings/ClickTrack.h"
#include "ui/settings/OffsetCalibrationScreen.h"
#include "ui/settings/SettingsScreen.h"

namespace boot::prefabs {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::layout::Area;
using engine::layout::Fill;

// Over the menu and the gameplay screen, under the house ads.
constexpr int kSortingOrder = 30;

// A rounded card of any shape: the panel's corners keep their size.
constexpr auto& Card = SlicedPanel;

// Fractions of the 540x960 frame (FromTop for heights).
constexpr auto& X = FrameX;

// Texts and controls whose type follows the frame's scale.
class Parts {
public:
    // Keeps references to both arguments, so a Parts must not outlive them; each builder makes one
    // as a local and drops it when the card is filled.
    Parts(engine::PortraitFrame& frame, const Theme& theme) : _frame(frame), _theme(theme) {}

    engine::Text& Label(GameObject& parent, std::string name, Vector2 min, Vector2 max,
                        std::string_view text, float points, Color color,
                        engine::Font font = engine::Font::Body,
                        engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
        engine::Text& label =
            engine::layout::Label(parent, std::move(name), min, max, text, 1, color, font);
        label.alignment = align;
        _frame.ScaleText(label, points);
        return label;
    }

    // Puts the card image and the button on one object and the caption in a child that fills it.
    // Callers rely on this shape: BuildSettings reaches the caption as child 0, and
    // BuildCalibration takes the image from the button's own object.
    engine::Button& Button(GameObject& parent, std::string name, Vector2 min, Vector2 max,
                           std::string_view caption, Color fill, Color ink) {
        GameObject& o = Area(parent, std::move(name), min, max);
        Card(o, fill);
        auto& button = o.AddComponent<engine::Button>();
        Label(o, "Label", {0, 0}, {1, 1}, caption, _theme.button, ink, engine::Font::Display);
        return button;
    }

    // A row's name at its left.
    void RowName(GameObject& row, std::string_view text) {
        Label(row, "Name", {0.0f, 0.0f}, {0.40f, 1.0f}, text, _theme.body, _theme.ink,
              engine::Font::Body, engine::TextAnchor::MiddleLeft);
    }

    // "-", a bar with its percentage, "+".
    void VolumeRow(GameObject& card, std::string name, float top, std::string_view caption,
                   engine::Slider*& bar, engine::Text*& value, engine::Button*& down,
                   engine::Button*& up) {
        // The name is copied here, not moved, because the parts below still build their own names
        // from it, such as "MusicDown" and "MusicBar".
        GameObject& row = Row(card, name, top);
        RowName(row, caption);
        down = &Button(row, name + "Down", {0.42f, 0.0f}, {0.54f, 1.0f}, "\u2212", _theme.leafLight,
                       _theme.ink);
        GameObject& track = Area(row, name + "Bar", {0.57f, 0.30f}, {0.79f, 0.70f});
        Fill(track, _theme.shade).raycastTarget = false;
        // The fill starts with no width, both anchors at the left edge of the track; the slider
        // receives its rectangle below.
        GameObject& fill = Area(track, "Fill", {0, 0}, {0, 1});
        Fill(fill, _theme.leaf).raycastTarget = false;
        bar = &track.AddComponent<engine::Slider>();
        bar->fillRect = fill.GetComponent<engine::RectTransform>();
        // The bar is for display: the volume is changed with the buttons on either side, so
        // dragging it must do nothing.
        bar->interactable = false;
        value = &Label(track, "Value", {0, 0}, {1, 1}, "", _theme.small, _theme.inkOnSky);
        up = &Button(row, name + "Up", {0.82f, 0.0f}, {0.94f, 1.0f}, "+", _theme.leafLight,
                     _theme.ink);
    }

    // A name and an on/off switch that shows its word.
    ui::SettingsScreen::Switch SwitchRow(GameObject& card, std::string name, float top,
                                         std::string_view caption) {
        GameObject& row = Row(card, "Row" + name, top);
        RowName(row, caption);
        GameObject& control = Area(row, name, {0.74f, 0.08f}, {0.94f, 0.92f});
        Card(control, _theme.shade);
        GameObject& lit = Area(control, "Lit", {0, 0}, {1, 1});
        engine::Image& litImage = Card(lit, _theme.leaf);
        // The lit card covers the whole control, so it must not take the taps meant for the toggle
        // beneath it.
        litImage.raycastTarget = false;
        ui::SettingsScreen::Switch result;
        result.toggle = &control.AddComponent<engine::Toggle>();
        // The toggle gets the lit card as its graphic, so the shaded card under it is what remains
        // to be seen when the switch is off.
        result.toggle->graphic = &litImage;
        result.state = &Label(control, "State", {0, 0}, {1, 1}, "On", _theme.body, _theme.inkOnSky,
                              engine::Font::Display);
        return result;
    }

    // Anchors grow upwards, so the row's lower edge, top + 52, gives the minimum and top gives the
    // maximum. With top = 120 the row spans about 0.821 to 0.875 of the card's height. The
    // fractions are worked out for the 960-point frame but applied to the card, which is 928
    // points tall, so a row comes out about 50 points high.
    GameObject& Row(GameObject& card, std::string name, float top) {
        return Area(card, std::move(name), {X(40), FromTop(top + 52)},
                    {1.0f - X(40), FromTop(top)});
    }

private:
    engine::PortraitFrame& _frame;
    const Theme& _theme;
};

// A screen's root: its own canvas, the sky behind, the 9:16 frame and a card in it.
GameObject& Screen(engine::Runtime& runtime, std::string name, const Theme& theme,
                   engine::PortraitFrame*& fit) {
    GameObject& root = runtime.CreateObject(std::move(name));
    root.AddComponent<engine::RectTransform>();
    root.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
    // Fills the root rather than the frame, so the sky also covers what lies outside the 9:16
    // area.
    Fill(root, theme.skyTop);
    GameObject& frame = Area(root, "Frame", {0, 0}, {1, 1});
    fit = &frame.AddComponent<engine::PortraitFrame>();
    // Fitted here, before the builders pass any text to this frame for scaling.
    fit->Fit();
    // A margin of 16 points on each side leaves a card of 508 by 928 points. Positions given to
    // the card's children are fractions of this smaller area.
    GameObject& card = Area(frame, "Card", {X(16), FromTop(944)}, {1.0f - X(16), FromTop(16)});
    Card(card, theme.panel);
    return root;
}

// Walks from the root to its first child, the frame, and on to the frame's first child, the card.
// Anything that Screen adds ahead of either one would make this return the wrong object.
GameObject& CardOf(GameObject& root) {
    return root.GetTransform().GetChild(0).GetChild(0).GetGameObject();
}

ui::SettingsScreen& BuildSettings(engine::Runtime& runtime, const Theme& theme) {
    engine::PortraitFrame* fit = nullptr;
    GameObject& root = Screen(runtime, "SettingsScreen", theme, fit);
    GameObject& card = CardOf(root);
    Parts parts(*fit, theme);
    auto& screen = root.AddComponent<ui::SettingsScreen>();

    parts.Label(card, "Title", {0.05f, FromTop(96)}, {0.95f, FromTop(40)}, "Settings", theme.title,
                theme.ink, engine::Font::Display);

    engine::Button* musicDown = nullptr;
    engine::Button* musicUp = nullptr;
    // The bar and the value are written straight into the screen's fields through reference
    // parameters; the two buttons need just a listener, so locals are enough for them.
    parts.VolumeRow(card, "Music", 120, "Music", screen._musicBar, screen._musicValue, musicDown,
                    musicUp);
    musicDown->AddListener(&screen, &ui::SettingsScreen::MusicQuieter);
    musicUp->AddListener(&screen, &ui::SettingsScreen::MusicLouder);
    engine::Button* effectsDown = nullptr;
    engine::Button* effectsUp = nullptr;
    parts.VolumeRow(card, "Effects", 190, "Effects", screen._effectsBar, screen._effectsValue,
                    effectsDown, effectsUp);
    effectsDown->AddListener(&screen, &ui::SettingsScreen::EffectsQuieter);
    effectsUp->AddListener(&screen, &ui::SettingsScreen::EffectsLouder);

    // The offset: its value, steps either way and the measurement.
    GameObject& offset = parts.Row(card, "RowOffset", 268);
    parts.RowName(offset, "Audio offset");
    screen._offsetValue =
        &parts.Label(offset, "OffsetValue", {0.42f, 0.0f}, {0.94f, 1.0f}, "0 ms", theme.button,
                     theme.ink, engine::Font::Display, engine::TextAnchor::MiddleRight);
    GameObject& steps = parts.Row(card, "RowOffsetSteps", 326);
    // One step button; from and to are its left and right edges as fractions of the row's width.
    struct Step {
        const char* name;
        const char* caption;
        void (ui::SettingsScreen::*method)();
        float from, to;
    };
    const Step kSteps[] = {
        {"OffsetMuchEarlier", "\u221210", &ui::SettingsScreen::OffsetMuchEarlier, 0.00f, 0.14f},
        {"OffsetEarlier", "\u22121", &ui::SettingsScreen::OffsetEarlier, 0.16f, 0.28f},
        {"OffsetLater", "+1", &ui::SettingsScreen::OffsetLater, 0.30f, 0.42f},
        {"OffsetMuchLater", "+10", &ui::SettingsScreen::OffsetMuchLater, 0.44f, 0.58f},
    };
    for (const Step& step : kSteps) {
        parts
            .Button(steps, step.name, {step.from, 0.0f}, {step.to, 1.0f}, step.caption,
                    theme.leafLight, theme.ink)
            .AddListener(&screen, step.method);
    }
    engine::Button& calibrate = parts.Button(steps, "Calibrate", {0.62f, 0.0f}, {0.94f, 1.0f},
                                             "Calibrate", theme.water, theme.inkOnSky);
    // Child 0 is the caption made by Parts::Button, which sized it at theme.button, 24 points;
    // this gives it theme.body, 18 points, instead.
    fit->ScaleText(*calibrate.GetGameObject()
                        .GetTransform()
                        .GetChild(0)
                        .GetGameObject()
                        .GetComponent<engine::Text>(),
                   theme.body);
    calibrate.AddListener(&screen, &ui::SettingsScreen::Calibrate);
    parts.Label(card, "OffsetHint", {X(40), FromTop(410)}, {1.0f - X(40), FromTop(384)},
                "Raise it if you hear the music late.", theme.small, theme.ink);

    // One switch row: field says where the screen keeps the switch, and method receives each new
    // value.
    struct Flag {
        const char* name;
        const char* caption;
        ui::SettingsScreen::Switch ui::SettingsScreen::*field;
        void (ui::SettingsScreen::*method)(bool);
    };
    const Flag kFlags[] = {
        {"ReducedMotion", "Reduced motion", &ui::SettingsScreen::_reducedMotion,
         &ui::SettingsScreen::SetReducedMotion},
        {"Haptics", "Haptics", &ui::SettingsScreen::_haptics, &ui::SettingsScreen::SetHaptics},
        {"HitErrorBar", "Hit-error bar", &ui::SettingsScreen::_hitErrorBar,
         &ui::SettingsScreen::SetHitErrorBar},
        {"JudgeAtTapTime", "Judge at the tap's time", &ui::SettingsScreen::_judgeAtTapTime,
         &ui::SettingsScreen::SetJudgeAtTapTime},
    };
    // Rows are 70 apart, at 440, 510, 580 and 650, and the last ends at 702. A fifth would span
    // 720 to 772 and run into the notice, which starts at 730.
    float top = 440;
    for (const Flag& flag : kFlags) {
        ui::SettingsScreen::Switch control = parts.SwitchRow(card, flag.name, top, flag.caption);
        // Member access binds tighter than .*, so this reads as screen.*(flag.field). What is
        // stored is a copy of the pointers; the toggle and the text are the same objects for both
        // copies.
        screen.*flag.field = control;
        control.toggle->onValueChanged.Subscribe(&screen, flag.method);
        top += 70;
    }

    // Room for two lines about a settings file that could not be read.
    screen._notice = &parts.Label(card, "Notice", {0.06f, FromTop(816)}, {0.94f, FromTop(730)}, "",
                                  theme.small, theme.fail);
    parts
        .Button(card, "Back", {0.30f, FromTop(900)}, {0.70f, FromTop(836)}, "Back", theme.leaf,
                theme.inkOnSky)
        .AddListener(&screen, &ui::SettingsScreen::Back);
    root.SetActive(false);
    return screen;
}

ui::OffsetCalibrationScreen& BuildCalibration(engine::Runtime& runtime, const Theme& theme) {
    engine::PortraitFrame* fit = nullptr;
    GameObject& root = Screen(runtime, "OffsetCalibrationScreen", theme, fit);
    GameObject& card = CardOf(root);
    Parts parts(*fit, theme);
    auto& screen = root.AddComponent<ui::OffsetCalibrationScreen>();
    auto& clicks = root.AddComponent<engine::AudioSource>();
    clicks.SetBus(engine::AudioBus::Effects);
    // The track is made from the screen class's own beat length and beats per bar, so a change to
    // those constants reaches the sound as well.
    clicks.SetClip(ui::MakeClickTrack(ui::OffsetCalibrationScreen::kBeatSeconds,
                                      ui::OffsetCalibrationScreen::kBeatsPerBar));
    clicks.SetLoop(true);
    screen._clicks = &clicks;

    parts.Label(card, "Title", {0.05f, FromTop(96)}, {0.95f, FromTop(40)}, "Calibrate", theme.title,
                theme.ink, engine::Font::Display);
    parts.Label(card, "HowTo", {0.07f, FromTop(170)}, {0.93f, FromTop(110)},
                "Tap the pad, or press Space, on every click.\nThe first taps only find the beat.",
                theme.body, theme.ink);

    // The bar's four beats, the first in the sun's colour like its higher click.
    GameObject& beats = Area(card, "Beats", {0.25f, FromTop(236)}, {0.75f, FromTop(196)});
    // Each dot's slot is a quarter of the strip, with the dot set 0.05 in from the slot's left:
    // for i = 2 it spans 0.55 to 0.70. The divisor is fixed at four, so it has to change along
    // with the size of _beats.
    for (std::size_t i = 0; i < screen._beats.size(); ++i) {
        const float from = static_cast<float>(i) / 4.0f;
        engine::Image& dot = Fill(
            Area(beats, "Beat" + std::to_string(i + 1), {from + 0.05f, 0.0f}, {from + 0.2f, 1.0f}),
            theme.shade);
        dot.spriteName = kRoundSprite;
        dot.preserveAspect = true;
        dot.raycastTarget = false;
        screen._beats[i] = &dot;
    }
    screen._beatLit = theme.sun;
    screen._beatUnlit = theme.shade;

    // Round: as wide as it is tall in the frame.
    engine::Button& pad =
        parts.Button(card, "TapPad", {0.5f - X(150), FromTop(580)}, {0.5f + X(150), FromTop(280)},
                     "Tap", theme.leaf, theme.inkOnSky);
    engine::Image& padLook = *pad.GetGameObject().GetComponent<engine::Image>();
    // Parts::Button gave the pad a sliced card; the round sprite has to be drawn whole, hence the
    // Simple type.
    padLook.spriteName = kRoundSprite;
    padLook.type = engine::Image::Type::Simple;
    // Unlike the other buttons, the pad gets no listener here; the screen is handed its rectangle
    // instead.
    screen._pad = pad.GetGameObject().GetComponent<engine::RectTransform>();

    screen._status = &parts.Label(card, "Status", {0.05f, FromTop(640)}, {0.95f, FromTop(600)}, "",
                                  theme.body, theme.ink);
    screen._verdict = &parts.Label(card, "Verdict", {0.05f, FromTop(760)}, {0.95f, FromTop(650)},
                                   "", theme.body, theme.ink, engine::Font::Display);

    screen._save = &parts.Button(card, "Save", {0.05f, FromTop(900)}, {0.33f, FromTop(836)}, "Save",
                                 theme.leaf, theme.inkOnSky);
    screen._save->AddListener(&screen, &ui::OffsetCalibrationScreen::Save);
    // A group on the button's object covers the caption too, so the screen can alter the look of
    // both at once.
    screen._saveLook = &screen._save->GetGameObject().AddComponent<engine::CanvasGroup>();
    screen._again = &parts.Button(card, "Again", {0.36f, FromTop(900)}, {0.64f, FromTop(836)},
                                  "Again", theme.water, theme.inkOnSky);
    screen._again->AddListener(&screen, &ui::OffsetCalibrationScreen::Again);
    parts
        .Button(card, "CalibrationBack", {0.67f, FromTop(900)}, {0.95f, FromTop(836)}, "Back",
                theme.panel, theme.ink)
        .AddListener(&screen, &ui::OffsetCalibrationScreen::Back);
    root.SetActive(false);
    return screen;
}

}  // namespace

// All building and wiring stays between BeginConstruction and EndConstruction, and both screens
// must exist before the signals are connected. The lambdas hold references to the components
// themselves, not to the local struct, so they remain usable after the return for as long as those
// components live.
SettingsScreens BuildSettingsScreens(engine::Runtime& runtime, const Theme& theme) {
    runtime.BeginConstruction();
    SettingsScreens screens;
    screens.settings = &BuildSettings(runtime, theme);
    screens.calibration = &BuildCalibration(runtime, theme);
    ui::SettingsScreen& settings = *screens.settings;
    ui::OffsetCalibrationScreen& calibration = *screens.calibration;
    (void)settings.OnCalibrate.Connect([&settings, &calibration] {
        // Both canvases have the same sorting order, so the settings leave before the calibration
        // begins. The offset is read when the signal fires, so it includes changes made since the
        // screens were built.
        settings.Hide();
        calibration.Begin(settings.Settings().audioOffsetMs);
    });
    (void)calibration.OnOffsetChosen.Connect(
        [&settings](double offsetMs) { settings.SetAudioOffset(offsetMs); });
    (void)calibration.OnClosed.Connect([&settings] { settings.Show(); });
    runtime.EndConstruction();
    return screens;
}

}  // namespace boot::prefabs
