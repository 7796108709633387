#pragma once

#include <vector>

#include "platform/Haptics.h"

namespace platform::headless {

// Keeps every haptic that got past the switch, for tests and the simulator.
class RecordingHaptics final : public Haptics {
public:
    void Play(HapticType type) override {
        if (_enabled) {
            played.push_back(type);
        }
    }
    void SetHapticsEnabled(bool enabled) override { _enabled = enabled; }
    [[nodiscard]] bool HapticsEnabled() const override { return _enabled; }

    std::vector<HapticType> played;

private:
    bool _enabled = true;
};

}  // namespace platform::headless
