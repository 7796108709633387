#pragma once

#include <string>
#include <utility>

#include "data/Settings.h"
#include "engine/core/Event.h"
#include "platform/Haptics.h"

namespace engine {
class AudioSystem;
}
namespace gameplay {
class HitArea;
}
namespace platform::desktop {
class ScreenEffects;
class SdlAudioOutput;
}  // namespace platform::desktop
namespace ui {
class HitErrorBarUI;
}

namespace app {

// The player's settings while the game runs: a change reaches the sound, the screen effects
// and the haptics at once, and OnChanged tells whoever keeps them. The platform's haptics switch
// stays the one truth for haptics: Current() reads it, and Haptics() is the switch every part
// of the game uses, so a change made through it (the menu's haptics control) is a settings
// change like any other.
class LiveSettings {
public:
    struct Devices {
        engine::AudioSystem& audio;
        platform::desktop::SdlAudioOutput* output;  // none: no offset to apply
        platform::desktop::ScreenEffects* effects;  // none: no shake or flash to reduce
        platform::Haptics& haptics;
    };

    LiveSettings(const data::Settings& initial, Devices devices);
    LiveSettings(const LiveSettings&) = delete;
    LiveSettings& operator=(const LiveSettings&) = delete;

    [[nodiscard]] data::Settings Current() const;
    // Applies what differs and raises OnChanged when anything does.
    void Change(const data::Settings& settings);
    [[nodiscard]] platform::Haptics& Haptics() { return _switch; }
    // What the player should be told of their settings file (a damaged one was kept aside);
    // empty when nothing.
    void SetNotice(std::string notice) { _notice = std::move(notice); }
    [[nodiscard]] const std::string& Notice() const { return _notice; }

    engine::Event<const data::Settings&> OnChanged;

private:
    class Switch final : public platform::Haptics {
    public:
        explicit Switch(LiveSettings& owner) : _owner(owner) {}
        void Play(platform::HapticType type) override { _owner._devices.haptics.Play(type); }
        void SetHapticsEnabled(bool enabled) override;
        [[nodiscard]] bool HapticsEnabled() const override {
            return _owner._devices.haptics.HapticsEnabled();
        }

    private:
        LiveSettings& _owner;
    };

    void Apply(const data::Settings& settings);

    Devices _devices;
    data::Settings _settings;
    std::string _notice;
    Switch _switch{*this};
};

// What a level takes from the settings: judging at the tap's time, and the hit-error bar.
void ApplyToLevel(const data::Settings& settings, gameplay::HitArea& hitArea,
                  ui::HitErrorBarUI* hitErrorBar);

}  // namespace app
