#pragma once

namespace platform {

enum class HapticType { MediumImpact, Failure };

// The haptics layer: one haptic of a type per request, and one global switch that silences
// every request while off (it is not saved; the menu sets it).
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void Play(HapticType type) = 0;
    virtual void SetHapticsEnabled(bool enabled) = 0;
    [[nodiscard]] virtual bool HapticsEnabled() const = 0;
};

}  // namespace platform
