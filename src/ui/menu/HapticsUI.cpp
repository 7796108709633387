#include "ui/menu/HapticsUI.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "platform/Haptics.h"

namespace ui {

void HapticsUI::Start() {
    BeginWithStartState();
}

void HapticsUI::Update() {
    if (!_switchPending && _haptics != nullptr && _haptics->HapticsEnabled() != _enabled) {
        BeginWithStartState();
    }
}

void HapticsUI::BeginWithStartState() {
    // The switch holds the player's choice from the last run (kept in settings.json): the
    // control shows it rather than turning haptics on at every start.
    StopAllRoutines();
    _switchPending = false;
    _enabled = _haptics == nullptr || _haptics->HapticsEnabled();
    if (_cross != nullptr) {
        _cross->GetGameObject().SetActive(!_enabled);
    }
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
