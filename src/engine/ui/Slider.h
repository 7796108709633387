#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

// A value within [MinValue, MaxValue], shown by stretching `fillRect` from the left (its
// anchorMax.x = the normalised value) and placing `handleRect` there. Setting the range
// clamps the value into it; onValueChanged is raised when the value changes.
class Slider : public Selectable {
public:
    using Selectable::Selectable;

    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;
    bool wholeNumbers = false;
    Event<float> onValueChanged;

    [[nodiscard]] float MinValue() const { return _min; }
    [[nodiscard]] float MaxValue() const { return _max; }
    [[nodiscard]] float Value() const { return _value; }
    // 0 at MinValue, 1 at MaxValue.
    [[nodiscard]] float NormalizedValue() const;
    void SetMinValue(float min);
    void SetMaxValue(float max);
    void SetValue(float value);
    void SetValueWithoutNotify(float value);

private:
    void UpdateVisuals();

    float _min = 0.0f;
    float _max = 1.0f;
    float _value = 0.0f;
};

}  // namespace engine
