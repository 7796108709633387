/*
 * Keeps a copy of the settings, shows it and reports edits to it. A setter brings its value into
 * range where it has one, then calls Changed, which redraws the controls and raises the whole set.
 * Show only redraws, so opening the screen raises no change.
 */
#include "ui/settings/SettingsScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace ui {

namespace {

// Volumes move in tenths; kept on the tenth so that ten steps down from full is exactly 0.
float OnStep(float volume) {
    // 0.84 becomes 8 tenths and is kept as 0.8, so a slider dragged freely lands on the same
    // values as the step buttons.
    const float tenths = std::nearbyint(std::clamp(volume, 0.0f, 1.0f) * 10.0f);
    return tenths / 10.0f;
}

void ShowVolume(engine::Slider* bar, engine::Text* value, float volume) {
    if (bar != nullptr) {
        // Set without notifying: a bar that reported this back to a volume setter would start
        // another round of Changed and Refresh.
        bar->SetValueWithoutNotify(volume);
    }
    if (value != nullptr) {
        value->SetText(SettingsScreen::PercentText(volume));
    }
}

void ShowFlag(const SettingsScreen::Switch& control, bool on) {
    if (control.toggle != nullptr) {
        control.toggle->SetIsOnWithoutNotify(on);
    }
    if (control.state != nullptr) {
        control.state->SetText(on ? "On" : "Off");
    }
}

}  // namespace

// The settings are stored before Show, whose Refresh draws from them.
void SettingsScreen::Show(const data::Settings& settings, std::string_view notice) {
    _settings = settings;
    if (_notice != nullptr) {
        _notice->SetText(notice);
    }
    Show();
}

void SettingsScreen::Show() {
    UIPanel::Show();
    Refresh();
}

void SettingsScreen::SetMusicVolume(float volume) {
    _settings.musicVolume = OnStep(volume);
    Changed();
}

void SettingsScreen::SetEffectsVolume(float volume) {
    _settings.effectsVolume = OnStep(volume);
    Changed();
}

void SettingsScreen::SetAudioOffset(double offsetMs) {
    // Clamping does not stop NaN, as its comparisons are all false, so such a value is dropped and
    // the old offset stays.
    if (!std::isfinite(offsetMs)) {
        return;
    }
    constexpr double kMax = data::Settings::kMaxAudioOffsetMs;
    _settings.audioOffsetMs = std::clamp(offsetMs, -kMax, kMax);
    Changed();
}

void SettingsScreen::SetReducedMotion(bool on) {
    _settings.reducedMotion = on;
    Changed();
}

void SettingsScreen::SetHaptics(bool on) {
    _settings.haptics = on;
    Changed();
}

void SettingsScreen::SetHitErrorBar(bool on) {
    _settings.hitErrorBar = on;
    Changed();
}

void SettingsScreen::SetJudgeAtTapTime(bool on) {
    _settings.judgeAtTapTime = on;
    Changed();
}

std::string SettingsScreen::OffsetText(double offsetMs) {
    // Kept to a tenth, since a calibrated offset need not be whole: 12.34 reads "+12.3 ms" and
    // 35.0 reads "+35 ms". Anything that rounds to zero, from either side, reads "0 ms" without a
    // sign.
    const double whole = std::nearbyint(offsetMs * 10.0) / 10.0;
    char text[32];
    if (whole == 0.0) {
        return "0 ms";
    }
    if (whole == std::nearbyint(whole)) {
        std::snprintf(text, sizeof text, "%+.0f ms", whole);
    } else {
        std::snprintf(text, sizeof text, "%+.1f ms", whole);
    }
    return text;
}

std::string SettingsScreen::PercentText(float volume) {
    char text[16];
    // Rounded, not cut off, so a tenth that floats hold slightly low does not show one percent
    // less.
    std::snprintf(text, sizeof text, "%d%%",
                  static_cast<int>(std::nearbyint(std::clamp(volume, 0.0f, 1.0f) * 100.0f)));
    return text;
}

// The controls are redrawn before listeners hear of the change, so they find the screen already up
// to date.
void SettingsScreen::Changed() {
    Refresh();
    OnSettingsChanged.Raise(_settings);
}

void SettingsScreen::Refresh() {
    ShowVolume(_musicBar, _musicValue, _settings.musicVolume);
    ShowVolume(_effectsBar, _effectsValue, _settings.effectsVolume);
    if (_offsetValue != nullptr) {
        _offsetValue->SetText(OffsetText(_settings.audioOffsetMs));
    }
    ShowFlag(_reducedMotion, _settings.reducedMotion);
    ShowFlag(_haptics, _settings.haptics);
    ShowFlag(_hitErrorBar, _settings.hitErrorBar);
    ShowFlag(_judgeAtTapTime, _settings.judgeAtTapTime);
}

}  // namespace ui
