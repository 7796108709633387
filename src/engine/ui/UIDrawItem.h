#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Canvas;

// One graphic ready to draw: where, how rotated, and in what colour (the graphic's colour with
// its alpha times the canvas groups' alpha). Cast `graphic` by `kind` to Image, RawImage or
// Text for the rest (sprite and fill, texture, string and font size).
struct UIDrawItem {
    const Canvas* canvas = nullptr;
    const Graphic* graphic = nullptr;
    Graphic::Kind kind = Graphic::Kind::Image;
    Rect screenRect;
    float rotationDegrees = 0.0f;  // about the rect's pivot
    Vector2 pivot{0.5f, 0.5f};
    // The graphic's vertical scale on screen (its own and its parents'), which a text's size
    // follows as its rect does: a number that pops grows with its transform.
    float scale = 1.0f;
    Color color;
    bool catchesPointer = false;  // a raycast target no canvas group keeps the pointer from
    // Inside a RectMask: drawn only within clipRect (screen pixels), and caught only there.
    bool clipped = false;
    Rect clipRect;
    // Held by a masked scroll view (the outermost, when they nest; not the view's own
    // graphics): which one, and its mask's rect on screen. What it holds moves together.
    const void* scrollView = nullptr;
    Rect scrollViewRect;
};

}  // namespace engine
