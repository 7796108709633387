#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Canvas;
class Transform;

// The layout rectangle of a UI object, relative to its parent's rectangle: anchors (fractions
// of the parent), pivot (fraction of its own size), anchored position (pivot from the anchor
// point, pixels) and size delta (size beyond the anchors' span, pixels). On a screen-overlay
// canvas one unit is one screen pixel and the object's world position is its pivot on screen.
// The object's Transform is kept in step: writing its local or world position moves the rect
// (the anchored position follows), and re-parenting keeps the local position; a parent that
// changes size moves its children at the next query or UI layout pass, as anchors say.
class RectTransform : public Component {
public:
    explicit RectTransform(GameObject& owner) : Component(owner) {}

    [[nodiscard]] Vector2 AnchorMin() const { return _anchorMin; }
    [[nodiscard]] Vector2 AnchorMax() const { return _anchorMax; }
    [[nodiscard]] Vector2 Pivot() const { return _pivot; }
    [[nodiscard]] Vector2 SizeDelta() const { return _sizeDelta; }
    [[nodiscard]] Vector2 AnchoredPosition();
    void SetAnchorMin(Vector2 anchor);
    void SetAnchorMax(Vector2 anchor);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 pivot);
    void SetSizeDelta(Vector2 sizeDelta);
    void SetAnchoredPosition(Vector2 position);
    // Makes the rect this wide / high whatever its anchors span.
    void SetWidth(float pixels);
    void SetHeight(float pixels);

    // Width and height in pixels (before scale).
    [[nodiscard]] Vector2 Size();
    // The rect around the pivot, in the object's own units: x, y = -pivot × size.
    [[nodiscard]] Rect LocalRect();
    // The rect on screen in pixels, scale of the object and its parents applied (rotation not).
    [[nodiscard]] Rect ScreenRect();
    // Rotation about the screen axis, degrees, summed up to the canvas.
    [[nodiscard]] float ScreenRotationDegrees() const;

    // The nearest RectTransform above, or nullptr at a canvas root.
    [[nodiscard]] RectTransform* ParentRect() const;
    // The canvas this rect is drawn on (its own or the nearest above), or nullptr.
    [[nodiscard]] Canvas* GetCanvas() const;
    [[nodiscard]] bool IsCanvasRoot() const { return _rootCanvas != nullptr; }

    // Brings the Transform and the anchored position into agreement (parents first).
    void Sync();

private:
    friend class Canvas;
    friend class UISystem;

    // Agreement for this rect alone; parents must be in step already.
    void SyncSelf();
    [[nodiscard]] Vector2 ParentSize() const;
    [[nodiscard]] Vector2 AnchorReference() const;
    [[nodiscard]] Rect ScreenRectInStep() const;
    [[nodiscard]] Vector2 SizeInStep() const;

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _sizeDelta{100.0f, 100.0f};
    Vector2 _anchoredPosition{};
    // The local position this rect last wrote, to tell when someone else moved the object.
    Vector2 _writtenLocal{};
    const Transform* _writtenParent = nullptr;
    bool _hasWritten = false;
    Canvas* _rootCanvas = nullptr;  // set by a Canvas on the same object
    mutable const Transform* _cachedParent = nullptr;
    mutable RectTransform* _cachedParentRect = nullptr;
};

}  // namespace engine
