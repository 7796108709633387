#pragma once

#include "engine/loop/Routine.h"
#include "engine/scene/Component.h"

namespace engine {
class Image;
}
namespace platform {
class Haptics;
}

namespace ui {

// The menu's haptics on/off control. The platform's global switch is the one place the choice
// lives: the control flips its own state at once (the cross shows while haptics are off) and
// hands it to the switch a second later, after a medium haptic; presses within that second
// leave only the last state to apply.
class HapticsUI : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(HapticsUI)
    using Component::Component;

    static constexpr float kSwitchDelaySeconds = 1.0f;

    void Start() override;
    // Follows the switch when something else changed it (the settings screen), unless a press
    // of its own is still to be applied.
    void Update() override;
    // Hiding the menu stops its routines; a switch still pending is applied then, so the
    // control never shows one state while the game runs the other.
    void OnDisable() override;

    // The control's operation.
    void ActiveDeactiveHaptics();
    // The state the control begins in when the menu is made: the switch's, as the player left
    // it; no haptic plays.
    void BeginWithStartState();

    engine::Image* _cross = nullptr;
    bool _enabled = false;
    platform::Haptics* _haptics = nullptr;

private:
    engine::Routine ActivateDeactivateAfterHaptic();
    void ApplySwitch();

    bool _switchPending = false;
};

}  // namespace ui
