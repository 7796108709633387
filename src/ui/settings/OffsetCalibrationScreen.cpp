/*
 * Measures how far the player's taps fall from a looping bar of clicks and turns that into a new
 * audio offset. Start resets the measurement and the clicks' clock together. Update then reads
 * that clock and the game's clock as a pair once a frame and passes new touches and Space presses
 * to Tap, which places them among the clicks through ClickTime. Enough taps, or running out of
 * clicks, leads to Finish, which measures and shows the verdict. _phase gates it all: taps count
 * while Listening, and saving needs Done.
 */
#include "ui/settings/OffsetCalibrationScreen.h"

#include <cmath>
#include <cstdio>

#include "data/Settings.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace ui {

namespace {

// One loop of the clicks as Update counts it, 0.6 * 4 = 2.4 s. A track of another length would put
// the clicks' clock out by the difference at every loop.
constexpr double kBarSeconds =
    OffsetCalibrationScreen::kBeatSeconds * OffsetCalibrationScreen::kBeatsPerBar;

}  // namespace

// The offset is kept for the whole visit: Again goes straight to Start, so a second try is still
// measured against the value given here.
void OffsetCalibrationScreen::Begin(double offsetInUseMs) {
    _offsetInUseMs = offsetInUseMs;
    UIPanel::Show();
    Start();
}

void OffsetCalibrationScreen::Start() {
    _calibration.Clear();
    // The clicks as they are laid out in the track: every beat from its start.
    for (std::size_t i = 0; i < gameplay::OffsetCalibration::kMaxClicks; ++i) {
        _calibration.AddClick(static_cast<double>(i) * kBeatSeconds);
    }
    _result = {};
    _phase = Phase::Listening;
    _bars = 0;
    _lastPosition = 0.0f;
    _frameClicks = 0.0;
    _frameGame = GetRuntime().GetTime().TimeSinceStartPrecise();
    // No real count equals this, so ShowStatus below writes its line even when the last one shown
    // was also for 0 taps.
    _tapsShown = static_cast<std::size_t>(-1);
    if (_clicks != nullptr) {
        _clicks->SetLoop(true);
        _clicks->Stop();
        _clicks->Play();
    }
    if (_verdict != nullptr) {
        // The clicks are effects: with their volume at nothing there is nothing to tap along to.
        const bool silent =
            _clicks != nullptr && GetRuntime().GetAudio().VolumeScale(_clicks->Bus()) <= 0.0f;
        _verdict->SetText(silent ? "The effects volume is off, so the clicks are silent: raise "
                                   "it in the settings to hear them."
                                 : "");
    }
    // The phase is Listening by now, so CanSave is false and Save stays greyed until Finish.
    ShowSave();
    ShowStatus();
}

void OffsetCalibrationScreen::ShowSave() {
    const bool can = CanSave();
    if (_save != nullptr) {
        _save->interactable = can;
    }
    if (_saveLook != nullptr) {
        _saveLook->SetAlpha(can ? 1.0f : 0.4f);
    }
}

void OffsetCalibrationScreen::Update() {
    if (_phase != Phase::Listening) {
        return;
    }
    // The clicks' clock: bars played plus where the player is in this one.
    const float position = _clicks != nullptr ? _clicks->Time() : 0.0f;
    // A fall of more than half a bar means the loop went round: from 2.39 to 0.01 s counts a bar,
    // while a small step back from 1.50 to 1.48 s does not.
    if (position + static_cast<float>(kBarSeconds) * 0.5f < _lastPosition) {
        ++_bars;
    }
    _lastPosition = position;
    // This and _frameGame describe the same moment. Both must be set before the taps below are
    // handled, since ClickTime winds back from the pair.
    _frameClicks = static_cast<double>(_bars) * kBarSeconds + position;
    _frameGame = GetRuntime().GetTime().TimeSinceStartPrecise();

    const engine::Input& input = GetRuntime().GetInput();
    const engine::Rect pad = _pad != nullptr ? _pad->ScreenRect() : engine::Rect{};
    for (const engine::Touch& touch : input.Touches()) {
        if (touch.phase == engine::TouchPhase::Began && pad.Contains(touch.position)) {
            Tap(touch.timeSeconds);
        }
    }
    for (const engine::KeyEvent& key : input.KeyEvents()) {
        if (key.down && key.key == engine::Key::Space) {
            Tap(key.timeSeconds);
        }
    }
    // A tap above may have finished the measurement; going on could run Finish a second time or
    // relight the beats.
    if (_phase != Phase::Listening) {
        return;
    }
    // Out of clicks to answer without enough taps: the player is not tapping along.
    if (_frameClicks >
        static_cast<double>(gameplay::OffsetCalibration::kMaxClicks - 1) * kBeatSeconds) {
        Finish();
        return;
    }
    // At 3.1 s of clicks, 5.17 beats have passed, which leaves 1.17 in the bar and lights index 1,
    // the second beat.
    const int beat = static_cast<int>(std::fmod(_frameClicks / kBeatSeconds, kBeatsPerBar));
    if (beat != _beatShown) {
        _beatShown = beat;
        for (int i = 0; i < kBeatsPerBar; ++i) {
            if (_beats[static_cast<std::size_t>(i)] != nullptr) {
                _beats[static_cast<std::size_t>(i)]->color = i == beat ? _beatLit : _beatUnlit;
            }
        }
    }
}

// Ends any listening without measuring, so a screen that is switched off takes no more taps.
void OffsetCalibrationScreen::OnDisable() {
    _phase = Phase::Done;
    UIPanel::OnDisable();
}

double OffsetCalibrationScreen::ClickTime(double gameSeconds) const {
    const double pitch = _clicks != nullptr ? static_cast<double>(_clicks->Pitch()) : 1.0;
    // The time since the tap is scaled by pitch, as the track moves that much faster or slower
    // than the game's clock. At pitch 1, with the frame at 10.000 s and 3.000 s of clicks, a tap
    // at 9.990 s lands at 2.990 s.
    return _frameClicks - (_frameGame - gameSeconds) * pitch;
}

void OffsetCalibrationScreen::Tap(double gameSeconds) {
    if (_phase != Phase::Listening) {
        return;
    }
    _calibration.AddTap(ClickTime(gameSeconds));
    if (_calibration.TapCount() >= kTapsWanted) {
        Finish();
        return;
    }
    ShowStatus();
}

// The phase and the result are set first because ShowSave and ShowStatus read them.
void OffsetCalibrationScreen::Finish() {
    _phase = Phase::Done;
    _result = _calibration.Measure();
    if (_clicks != nullptr) {
        _clicks->Stop();
    }
    if (_verdict != nullptr) {
        _verdict->SetText(Verdict(_result, _offsetInUseMs));
    }
    ShowSave();
    ShowStatus();
}

// These limits match the refusals in Verdict and must change along with them, or Save could be lit
// under a text that says to try again. The first is 0.6 * 1000 * 0.4 = 240 ms.
bool OffsetCalibrationScreen::CanSave() const {
    return _phase == Phase::Done && _result.measured && std::fabs(_result.offsetMs) <= kMaxLateMs &&
           std::fabs(ProposedOffsetMs()) <= data::Settings::kMaxAudioOffsetMs;
}

std::string OffsetCalibrationScreen::Verdict(const gameplay::OffsetCalibration::Result& result,
                                             double offsetInUseMs) {
    char text[256];
    // Scatter is asked about before measured, so that a scattered result without a measurement is
    // not explained as too few taps.
    if (result.tooScattered) {
        std::snprintf(text, sizeof text,
                      "The taps were too scattered to measure (spread %.0f ms). Try again, "
                      "tapping with each click.",
                      result.spreadMs);
        return text;
    }
    if (!result.measured) {
        return "Too few taps to measure. Try again, tapping with each click.";
    }
    if (std::fabs(result.offsetMs) > kMaxLateMs) {
        return "Your taps fell about halfway between the clicks, so which click each answers "
               "cannot be told. Tap on each click; if the sound comes very late, raise the offset "
               "by hand first.";
    }
    const double proposed = offsetInUseMs + result.offsetMs;
    if (std::fabs(proposed) > data::Settings::kMaxAudioOffsetMs) {
        std::snprintf(text, sizeof text,
                      "That needs an offset of %+.0f ms, more than the %.0f ms the game can "
                      "correct. Check the sound's set-up.",
                      proposed, data::Settings::kMaxAudioOffsetMs);
        return text;
    }
    // Rounded before the direction is chosen: 0.4 ms reads as on the clicks, not as "0 ms late". A
    // small negative rounds to -0.0, which also equals 0.0.
    const double late = std::nearbyint(result.offsetMs);
    if (late == 0.0) {
        std::snprintf(text, sizeof text, "Your taps were on the clicks (spread %.0f ms).",
                      result.spreadMs);
    } else {
        std::snprintf(text, sizeof text, "Your taps came %.0f ms %s (spread %.0f ms).",
                      std::fabs(late), late > 0.0 ? "late" : "early", result.spreadMs);
    }
    std::string line = text;
    std::snprintf(text, sizeof text, "\nNew offset: %+.0f ms", std::nearbyint(proposed));
    // The signed format would print a zero as "+0" or "-0", so it is written over with a plain 0.
    if (std::nearbyint(proposed) == 0.0) {
        std::snprintf(text, sizeof text, "\nNew offset: 0 ms");
    }
    return line + text;
}

void OffsetCalibrationScreen::Save() {
    if (!CanSave()) {
        return;
    }
    // Raised before Back, so listeners have the new offset by the time OnClosed comes. The value
    // is not rounded: 12.4 ms goes out as 12.4 though the verdict shows +12.
    OnOffsetChosen.Raise(ProposedOffsetMs());
    Back();
}

void OffsetCalibrationScreen::Again() {
    Start();
}

// Also the way out without saving: no offset is raised here, so leaving halfway changes nothing.
void OffsetCalibrationScreen::Back() {
    if (_clicks != nullptr) {
        _clicks->Stop();
    }
    _phase = Phase::Done;
    Hide();
    OnClosed.Raise();
}

void OffsetCalibrationScreen::ShowStatus() {
    if (_status == nullptr) {
        return;
    }
    const std::size_t taps = _calibration.TapCount();
    // Once Done, the same count still needs writing, because the wording changes.
    if (taps == _tapsShown && _phase == Phase::Listening) {
        return;
    }
    _tapsShown = taps;
    char text[96];
    if (_phase == Phase::Listening) {
        std::snprintf(text, sizeof text, "Tap along with the clicks: %zu of %zu", taps,
                      kTapsWanted);
    } else {
        std::snprintf(text, sizeof text, "%zu taps heard", taps);
    }
    _status->SetText(text);
}

}  // namespace ui
