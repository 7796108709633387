#include "ui/menu/HapticsUI.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "platform/Haptics.h"

namespace ui {

void HapticsUI::Start() {
    BeginWithStartState();
}

void HapticsUI::BeginWithStartState() {
    // _enabled starts false, so this one press turns haptics on.
    ActiveDeactiveHaptics();
}

void HapticsUI::ActiveDeactiveHaptics() {
    StopAllRoutines();
    _enabled = !_enabled;
    if (_haptics != nullptr) {
        _haptics->Play(platform::HapticType::MediumImpact);
    }
    if (_cross != nullptr) {
        _cross->GetGameObject().SetActive(!_enabled);
    }
    _switchPending = true;
    StartRoutine(ActivateDeactivateAfterHaptic());
}

void HapticsUI::OnDisable() {
    // At a destroy the game is going: the platform may be gone before the menu.
    if (_switchPending && !GetGameObject().IsDestroyed()) {
        ApplySwitch();
    }
}

engine::Routine HapticsUI::ActivateDeactivateAfterHaptic() {
    co_await engine::WaitSeconds{kSwitchDelaySeconds};
    ApplySwitch();
}

void HapticsUI::ApplySwitch() {
    _switchPending = false;
    if (_haptics != nullptr) {
        _haptics->SetHapticsEnabled(_enabled);
    }
}

}  // namespace ui
