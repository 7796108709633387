#pragma once

#include "platform/Haptics.h"
#include "platform/desktop/ScreenEffects.h"

namespace platform::desktop {

// Haptics a desktop player can see: a medium impact shakes the picture, a failure flashes the
// screen's edges red. Gated by the global switch like a phone's.
class ScreenHaptics final : public Haptics {
public:
    explicit ScreenHaptics(ScreenEffects& effects) : _effects(effects) {}

    void Play(HapticType type) override {
        if (!_enabled) {
            return;
        }
        if (type == HapticType::MediumImpact) {
            _effects.Shake();
        } else {
            _effects.FlashEdges();
        }
    }
    void SetHapticsEnabled(bool enabled) override { _enabled = enabled; }
    [[nodiscard]] bool HapticsEnabled() const override { return _enabled; }

private:
    ScreenEffects& _effects;
    bool _enabled = true;
};

}  // namespace platform::desktop
