#pragma once

#include <string>
#include <string_view>

#include "data/Settings.h"
#include "engine/core/Event.h"
#include "ui/screens/UIPanel.h"

namespace engine {
class Button;
class Slider;
class Text;
class Toggle;
}  // namespace engine

namespace ui {

// The settings screen: music and effects volume, the audio offset (by steps, or measured by the
// calibration), reduced motion, haptics, the hit-error bar and judging at the tap's time. Every
// change shows at once and is raised in OnSettingsChanged with the whole set, for the game to
// apply and keep.
class SettingsScreen : public UIPanel {
public:
    ENGINE_COMPONENT_NAME(SettingsScreen)
    using UIPanel::Show;
    using UIPanel::UIPanel;

    static constexpr float kVolumeStep = 0.1f;

    // Shows the screen with these settings, and a line about the settings file when there is
    // one to say (empty: none).
    void Show(const data::Settings& settings, std::string_view notice = {});
    // Shows the screen again with what it had (coming back from the calibration).
    void Show() override;
    [[nodiscard]] const data::Settings& Settings() const { return _settings; }

    void SetMusicVolume(float volume);
    void SetEffectsVolume(float volume);
    void MusicQuieter() { SetMusicVolume(_settings.musicVolume - kVolumeStep); }
    void MusicLouder() { SetMusicVolume(_settings.musicVolume + kVolumeStep); }
    void EffectsQuieter() { SetEffectsVolume(_settings.effectsVolume - kVolumeStep); }
    void EffectsLouder() { SetEffectsVolume(_settings.effectsVolume + kVolumeStep); }
    // Within ±kMaxAudioOffsetMs.
    void SetAudioOffset(double offsetMs);
    void OffsetEarlier() { SetAudioOffset(_settings.audioOffsetMs - 1.0); }
    void OffsetLater() { SetAudioOffset(_settings.audioOffsetMs + 1.0); }
    void OffsetMuchEarlier() { SetAudioOffset(_settings.audioOffsetMs - 10.0); }
    void OffsetMuchLater() { SetAudioOffset(_settings.audioOffsetMs + 10.0); }
    void SetReducedMotion(bool on);
    void SetHaptics(bool on);
    void SetHitErrorBar(bool on);
    void SetJudgeAtTapTime(bool on);
    void Calibrate() { OnCalibrate.Raise(); }
    void Back() { OnBack.Raise(); }

    // "+35 ms", "-20 ms", "0 ms": how the offset reads on the screen.
    [[nodiscard]] static std::string OffsetText(double offsetMs);
    // "80%".
    [[nodiscard]] static std::string PercentText(float volume);

    engine::Event<const data::Settings&> OnSettingsChanged;
    engine::Event<> OnCalibrate;
    engine::Event<> OnBack;

    engine::Slider* _musicBar = nullptr;
    engine::Text* _musicValue = nullptr;
    engine::Slider* _effectsBar = nullptr;
    engine::Text* _effectsValue = nullptr;
    engine::Text* _offsetValue = nullptr;
    engine::Text* _notice = nullptr;
    // A toggle and the word on it ("On", "Off").
    struct Switch {
        engine::Toggle* toggle = nullptr;
        engine::Text* state = nullptr;
    };
    Switch _reducedMotion;
    Switch _haptics;
    Switch _hitErrorBar;
    Switch _judgeAtTapTime;

private:
    void Changed();
    void Refresh();

    data::Settings _settings;
};

}  // namespace ui
