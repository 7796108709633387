#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/ui/UIDrawItem.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class Runtime;
class ScrollRect;
class Selectable;

// The UI of one Runtime: its enabled canvases and selectables, the layout pass, the draw lists
// the renderer reads, and pointer handling. Each frame, right after input, ProcessInput lays
// the canvases out and turns touches and the left mouse button into presses, drags and clicks:
// a press goes to the top-most graphic that catches the pointer; a click is delivered when the
// press ends on the same selectable, which must then be interactable. A press that drags a
// scroll view more than kDragThresholdPixels scrolls it instead of clicking. The mouse wheel
// scrolls the view under the mouse. Below a RectMask, graphics draw and catch the pointer only
// inside its rect; those wholly outside it are left out of the draw list.
class UISystem {
public:
    static constexpr float kDragThresholdPixels = 10.0f;
    static constexpr std::int32_t kMousePointerId = -1;

    explicit UISystem(Runtime& runtime);

    void ProcessInput(const Input& input);

    // Canvases by sortingOrder, then the order they were enabled.
    [[nodiscard]] const std::vector<Canvas*>& CanvasesInDrawOrder();
    // Lays out and appends the visible graphics of one canvas / of all, in draw order.
    void BuildDrawList(Canvas& canvas, std::vector<UIDrawItem>& out);
    void BuildDrawList(std::vector<UIDrawItem>& out);
    // Grids and rect positions of every canvas brought up to date.
    void LayoutAll();

    // The top-most graphic that catches the pointer at a screen point, or nullptr.
    [[nodiscard]] Graphic* Raycast(Vector2 screenPoint);
    // The selectable a press at that point would go to (interactable or not), or nullptr.
    [[nodiscard]] Selectable* SelectableAt(Vector2 screenPoint);
    [[nodiscard]] bool IsPointerOverUI(Vector2 screenPoint) {
        return Raycast(screenPoint) != nullptr;
    }

    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);
    void Register(Selectable& selectable);
    void Unregister(Selectable& selectable);
    void Forget(ScrollRect& scroll);

private:
    struct Pointer {
        std::int32_t id = 0;
        bool used = false;
        bool dragging = false;
        Selectable* pressed = nullptr;
        ScrollRect* scroll = nullptr;
        Vector2 start;
        Vector2 last;
    };

    void HandlePointer(std::int32_t id, TouchPhase phase, Vector2 position);
    Pointer* FindPointer(std::int32_t id);
    struct Clip {
        bool on = false;
        Rect rect;
        const ScrollRect* view = nullptr;
        Rect viewRect;
    };
    void Walk(GameObject& object, Canvas& canvas, float alpha, bool blocks, Clip clip,
              std::vector<UIDrawItem>& out);
    void HandleWheel(Vector2 steps, Vector2 position);
    [[nodiscard]] static Selectable* SelectableAbove(const Graphic& graphic);
    [[nodiscard]] static ScrollRect* ScrollAbove(const Graphic& graphic);
    // The nearest scroll view above that moves along the wheel's axis.
    [[nodiscard]] static ScrollRect* WheelScrollAbove(const Graphic& graphic, bool vertical);

    Runtime& _runtime;
    std::vector<Canvas*> _canvases;  // in the order they were enabled
    std::vector<Canvas*> _sorted;
    std::vector<Selectable*> _selectables;
    std::vector<UIDrawItem> _hits;  // this step's draw list, reused for ray casts
    std::array<Pointer, 11> _pointers{};
};

}  // namespace engine
