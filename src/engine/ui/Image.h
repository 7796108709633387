#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

// A sprite (by name) tinted by a colour. A Filled image shows only `FillAmount` of itself,
// cut along its fill method from its fill origin (0 = left / bottom / the method's first edge).
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    explicit Image(GameObject& owner) : Graphic(owner, Kind::Image) {}

    std::string spriteName;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    [[nodiscard]] float FillAmount() const { return _fillAmount; }
    // Kept within [0, 1].
    void SetFillAmount(float amount);

private:
    float _fillAmount = 1.0f;
};

}  // namespace engine
