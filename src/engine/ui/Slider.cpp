/*
 * Holds a slider's value within its range and shows it through the anchors of the fill and handle
 * rects. Changes pass through SetValueWithoutNotify, which clamps, rounds and redraws; SetValue
 * adds the event.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Slider::NormalizedValue() const {
    return _max == _min ? 0.0f : InverseLerp(_min, _max, _value);
}

void Slider::SetMinValue(float min) {
    _min = min;
    // Clamps the value to the new range: raising the minimum from 0 to 5 turns a value of 4 into 5
    // and raises the event.
    SetValue(_value);
    UpdateVisuals();
}

void Slider::SetMaxValue(float max) {
    _max = max;
    SetValue(_value);
    UpdateVisuals();
}

void Slider::SetValue(float value) {
    const float before = _value;
    SetValueWithoutNotify(value);
    // Compared after clamping, so pushing past an end raises nothing.
    if (_value != before) {
        onValueChanged.Raise(_value);
    }
}

void Slider::SetValueWithoutNotify(float value) {
    value = Clamp(value, std::fmin(_min, _max), std::fmax(_min, _max));
    if (wholeNumbers) {
        value = std::round(value);
    }
    _value = value;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float n = NormalizedValue();
    if (fillRect != nullptr) {
        fillRect->SetAnchors({0.0f, 0.0f}, {n, 1.0f});
    }
    if (handleRect != nullptr) {
        handleRect->SetAnchors({n, 0.0f}, {n, 1.0f});
    }
}

}  // namespace engine
