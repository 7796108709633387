#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

// Base of everything drawn on a canvas (images, raw images, texts): a colour and whether it
// catches the pointer. Drawn while its object is active and it is enabled, in hierarchy order.
class Graphic : public Component {
public:
    enum class Kind { Image, RawImage, Text };

    Graphic(GameObject& owner, Kind kind);

    Color color = Color::White();
    // Catches pointer presses (and hides what lies below from them), even when transparent.
    bool raycastTarget = true;

    [[nodiscard]] Kind GetKind() const { return _kind; }
    [[nodiscard]] RectTransform& GetRectTransform() const { return *_rect; }
    [[nodiscard]] float Alpha() const { return color.a; }
    void SetAlpha(float alpha) { color.a = alpha; }
    // Product of the alphas of the canvas groups above (1 without any).
    [[nodiscard]] float GroupAlpha() const;
    // Whether the canvas groups above let the pointer reach it.
    [[nodiscard]] bool GroupsBlockRaycasts() const;

private:
    Kind _kind;
    RectTransform* _rect;
};

}  // namespace engine
