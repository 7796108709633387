/*
 * Stores the state before raising the event, so handlers see the new value and a check mark
 * already updated.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    if (on == _isOn) {
        return;
    }
    SetIsOnWithoutNotify(on);
    onValueChanged.Raise(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    if (graphic != nullptr) {
        graphic->SetEnabled(on);
    }
}

}  // namespace engine
