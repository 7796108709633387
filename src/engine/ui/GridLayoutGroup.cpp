/*
 * Arranges an object's active children as a grid of equal cells. ApplyLayout counts them, gets the
 * number of columns from ColumnCount, then sets anchors, size and position on the children that
 * have a RectTransform. The outcome depends on this rect's width and on the children, so a change
 * in either calls for another run.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

GridLayoutGroup::GridLayoutGroup(GameObject& owner)
    : Component(owner), _rect(&owner.GetOrAddComponent<RectTransform>()) {}

int GridLayoutGroup::ColumnCount(int children) {
    switch (constraint) {
        case Constraint::FixedColumnCount:
            return std::max(1, constraintCount);
        case Constraint::FixedRowCount: {
            const int rows = std::max(1, constraintCount);
            // Rounds up so the children fit the given rows: 7 children in 3 rows make (7 + 2) / 3
            // = 3 columns.
            return std::max(1, (children + rows - 1) / rows);
        }
        case Constraint::Flexible:
            break;
    }
    const float width = _rect->Size().x - paddingLeft - paddingRight;
    const float step = cellSize.x + spacing.x;
    if (step <= 0.0f) {
        return 1;
    }
    // A row has one gap fewer than cells, hence the added spacing: width 320, cell 100, gap 10
    // give 330 / 110 = 3. The 0.001 absorbs float error on an exact fit.
    return std::max(1, static_cast<int>(std::floor((width + spacing.x + 0.001f) / step)));
}

void GridLayoutGroup::ApplyLayout() {
    const Transform& self = GetTransform();
    int count = 0;
    for (const Transform* child : self.Children()) {
        count += child->GetGameObject().ActiveSelf() ? 1 : 0;
    }
    const int columns = ColumnCount(count);
    int index = 0;
    for (Transform* child : self.Children()) {
        if (!child->GetGameObject().ActiveSelf()) {
            continue;
        }
        RectTransform* r = child->GetGameObject().GetComponent<RectTransform>();
        if (r == nullptr) {
            continue;
        }
        const int column = index % columns;
        const int row = index / columns;
        ++index;
        const Vector2 pivot = r->Pivot();
        if (r->AnchorMin() != Vector2{0.0f, 1.0f} || r->AnchorMax() != Vector2{0.0f, 1.0f}) {
            r->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        }
        if (r->SizeDelta() != cellSize) {
            r->SetSizeDelta(cellSize);
        }
        // Downwards is negative from the top anchor.
        const Vector2 at{paddingLeft + static_cast<float>(column) * (cellSize.x + spacing.x) +
                             pivot.x * cellSize.x,
                         -(paddingTop + static_cast<float>(row) * (cellSize.y + spacing.y) +
                           (1.0f - pivot.y) * cellSize.y)};
        r->SetAnchoredPosition(at);
    }
}

}  // namespace engine
