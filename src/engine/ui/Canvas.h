#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UIDrawItem.h"

namespace engine {

class RectTransform;

// A screen-overlay canvas: the root of a UI tree whose rect is the whole screen in pixels.
// Canvases draw in ascending sortingOrder (ties: the order they were enabled); within a canvas,
// graphics draw in hierarchy order (parents before children, children in order), so later ones
// are on top. A canvas below another canvas is drawn as a canvas of its own.
class Canvas : public Component {
public:
    explicit Canvas(GameObject& owner);

    int sortingOrder = 0;

    [[nodiscard]] RectTransform& GetRectTransform() const { return *_rect; }
    // (0, 0, screen width, screen height).
    [[nodiscard]] Rect PixelRect() const;

    // Lays the tree out (grids, rect positions) and appends its visible graphics in draw order.
    void BuildDrawList(std::vector<UIDrawItem>& out);

    void OnEnable() override;
    void OnDisable() override;

private:
    RectTransform* _rect;
};

}  // namespace engine
