#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Graphic;

// An on/off widget: a click flips it; `graphic` (the check mark) is enabled while on.
class Toggle : public Selectable {
public:
    using Selectable::Selectable;

    Graphic* graphic = nullptr;
    Event<bool> onValueChanged;

    [[nodiscard]] bool IsOn() const { return _isOn; }
    // Raises onValueChanged when the state changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick() override { SetIsOn(!_isOn); }

private:
    bool _isOn = true;
};

}  // namespace engine
