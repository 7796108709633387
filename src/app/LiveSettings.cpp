/*
 * Carries one settings value to the audio buses, the output offset, the screen effects and the
 * haptics device, then tells listeners. A change made directly or through the haptics switch takes
 * the same path: compare with Current(), store, Apply, raise OnChanged. ApplyToLevel stands
 * outside it, so a level's owner calls it at the start and again on each change.
 */
#include "app/LiveSettings.h"

#include "engine/audio/AudioSystem.h"
#include "gameplay/judging/HitArea.h"
#include "platform/desktop/ScreenEffects.h"
#include "platform/desktop/SdlAudioOutput.h"
#include "ui/screens/HitErrorBarUI.h"

namespace app {

LiveSettings::LiveSettings(const data::Settings& initial, Devices devices)
    : _devices(devices), _settings(initial) {
    Apply(initial);
}

data::Settings LiveSettings::Current() const {
    data::Settings settings = _settings;
    settings.haptics = _devices.haptics.HapticsEnabled();
    return settings;
}

void LiveSettings::Change(const data::Settings& settings) {
    const data::Settings before = Current();
    if (settings == before) {
        return;
    }
    // Stored before OnChanged is raised, so a listener that calls Current() already reads the new
    // values.
    _settings = settings;
    Apply(settings);
    OnChanged.Raise(Current());
}

void LiveSettings::Apply(const data::Settings& settings) {
    _devices.audio.SetVolumeScale(engine::AudioBus::Music, settings.musicVolume);
    _devices.audio.SetVolumeScale(engine::AudioBus::Effects, settings.effectsVolume);
    if (_devices.output != nullptr) {
        // Milliseconds to seconds: 25 ms becomes 0.025.
        _devices.output->SetOffsetSeconds(settings.audioOffsetMs / 1000.0);
    }
    if (_devices.effects != nullptr) {
        _devices.effects->SetReducedMotion(settings.reducedMotion);
    }
    _devices.haptics.SetHapticsEnabled(settings.haptics);
}

void LiveSettings::Switch::SetHapticsEnabled(bool enabled) {
    // Starts from Current() so that the other settings pass through unchanged.
    data::Settings settings = _owner.Current();
    settings.haptics = enabled;
    _owner.Change(settings);
}

void ApplyToLevel(const data::Settings& settings, gameplay::HitArea& hitArea,
                  ui::HitErrorBarUI* hitErrorBar) {
    hitArea._judgeAtTapTime = settings.judgeAtTapTime;
    if (hitErrorBar != nullptr) {
        hitErrorBar->SetShown(settings.hitErrorBar);
    }
}

}  // namespace app
