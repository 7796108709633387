#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

// Places the active children in uniform cells, left to right then top to bottom, starting at
// the upper-left corner inside the padding. Each child is anchored to the upper-left corner and
// sized to the cell. The UI step and the canvas draw list re-apply it; ApplyLayout does it now.
class GridLayoutGroup : public Component {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    explicit GridLayoutGroup(GameObject& owner);

    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{};
    float paddingLeft = 0.0f;
    float paddingRight = 0.0f;
    float paddingTop = 0.0f;
    float paddingBottom = 0.0f;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 1;

    void ApplyLayout();
    [[nodiscard]] int ColumnCount(int children);

private:
    RectTransform* _rect;
};

}  // namespace engine
