/*
 * Computes UI rectangles from anchors, pivot and size delta, and keeps each object's Transform in
 * agreement with them. Sizes are not stored but derived by walking up to the canvas root or the
 * screen. Public queries and setters call Sync first, which settles the parents and then this
 * rect; the InStep variants skip that and rely on it having been done.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"

namespace engine {

RectTransform* RectTransform::ParentRect() const {
    if (_rootCanvas != nullptr) {
        return nullptr;
    }
    const Transform* parent = GetTransform().Parent();
    // The component lookup is repeated only after re-parenting, since size queries and syncs walk
    // this chain often.
    if (parent != _cachedParent) {
        _cachedParent = parent;
        _cachedParentRect =
            parent != nullptr ? parent->GetGameObject().GetComponent<RectTransform>() : nullptr;
    }
    return _cachedParentRect;
}

Canvas* RectTransform::GetCanvas() const {
    for (const RectTransform* r = this; r != nullptr; r = r->ParentRect()) {
        if (r->_rootCanvas != nullptr) {
            return r->_rootCanvas;
        }
    }
    return nullptr;
}

Vector2 RectTransform::ParentSize() const {
    if (const RectTransform* parent = ParentRect()) {
        return parent->SizeInStep();
    }
    const Screen& screen = GetRuntime().GetScreen();
    return {static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
}

Vector2 RectTransform::SizeInStep() const {
    if (_rootCanvas != nullptr) {
        return ParentSize();  // the screen
    }
    const Vector2 parent = ParentSize();
    // With a parent 400 wide, anchors from 0.25 to 0.75 and a size delta of 20, the width is 400 *
    // 0.5 + 20 = 220.
    return {parent.x * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x,
            parent.y * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y};
}

Vector2 RectTransform::AnchorReference() const {
    // The point the anchored position is measured from, in the parent's local units.
    const Vector2 size = ParentSize();
    const RectTransform* parent = ParentRect();
    const Vector2 parentPivot = parent != nullptr ? parent->_pivot : Vector2{};
    // Local positions start at the parent's pivot, so that is subtracted: in a parent 400 wide
    // with pivot 0.5, both anchors at 1 give 400 * (1 - 0.5) = 200.
    return {size.x * (_anchorMin.x + (_anchorMax.x - _anchorMin.x) * _pivot.x - parentPivot.x),
            size.y * (_anchorMin.y + (_anchorMax.y - _anchorMin.y) * _pivot.y - parentPivot.y)};
}

void RectTransform::SyncSelf() {
    Transform& t = GetTransform();
    const Vector3 local = t.LocalPosition();
    if (_rootCanvas != nullptr) {
        // A screen-overlay canvas covers the screen whatever its parents do.
        const Vector2 size = SizeInStep();
        const Vector3 want{size.x * _pivot.x, size.y * _pivot.y, t.Position().z};
        if (t.Position() != want) {
            t.SetPosition(want);
        }
        return;
    }
    // A local position that differs from the last one written, or a new parent, means the object
    // was moved from outside, and the anchored position is recalculated to match. A parent's
    // resize changes neither, so there the anchored position holds and the object moves instead.
    const bool movedByOthers = !_hasWritten || t.Parent() != _writtenParent ||
                               local.x != _writtenLocal.x || local.y != _writtenLocal.y;
    if (movedByOthers) {
        _anchoredPosition = Vector2{local.x, local.y} - AnchorReference();
    }
    const Vector2 want = AnchorReference() + _anchoredPosition;
    if (want.x != local.x || want.y != local.y) {
        // Depth is not part of the layout, so z is passed through unchanged.
        t.SetLocalPosition({want.x, want.y, local.z});
    }
    _writtenLocal = want;
    _writtenParent = t.Parent();
    _hasWritten = true;
}

void RectTransform::Sync() {
    if (RectTransform* parent = ParentRect()) {
        parent->Sync();
    }
    SyncSelf();
}

Vector2 RectTransform::AnchoredPosition() {
    Sync();
    return _anchoredPosition;
}

void RectTransform::SetAnchorMin(Vector2 anchor) {
    SetAnchors(anchor, _anchorMax);
}
void RectTransform::SetAnchorMax(Vector2 anchor) {
    SetAnchors(_anchorMin, anchor);
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    // Takes in any outside move while the old anchors still apply; measured against the new ones
    // it would give a different anchored position. The other setters sync first for the same
    // reason.
    Sync();
    _anchorMin = min;
    _anchorMax = max;
    SyncSelf();
}

void RectTransform::SetPivot(Vector2 pivot) {
    Sync();
    _pivot = pivot;
    SyncSelf();
}

void RectTransform::SetSizeDelta(Vector2 sizeDelta) {
    Sync();
    _sizeDelta = sizeDelta;
    SyncSelf();
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    // Without this, SyncSelf would find a pending outside move and overwrite the position just
    // set.
    Sync();
    _anchoredPosition = position;
    SyncSelf();
}

void RectTransform::SetWidth(float pixels) {
    Sync();
    // The anchors' span counts towards the width: for 300 pixels over half of a 400-wide parent,
    // the delta is 300 - 200 = 100.
    _sizeDelta.x = pixels - ParentSize().x * (_anchorMax.x - _anchorMin.x);
    SyncSelf();
}

void RectTransform::SetHeight(float pixels) {
    Sync();
    _sizeDelta.y = pixels - ParentSize().y * (_anchorMax.y - _anchorMin.y);
    SyncSelf();
}

Vector2 RectTransform::Size() {
    Sync();
    return SizeInStep();
}

Rect RectTransform::LocalRect() {
    const Vector2 size = Size();
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::ScreenRect() {
    Sync();
    return ScreenRectInStep();
}

Rect RectTransform::ScreenRectInStep() const {
    const Vector2 size = SizeInStep();
    const Vector3 pivot = GetTransform().Position();
    const Vector3 scale = GetTransform().LossyScale();
    // The absolute value keeps the width positive when a negative scale mirrors the object.
    const float w = size.x * std::fabs(scale.x);
    const float h = size.y * std::fabs(scale.y);
    return {pivot.x - _pivot.x * w, pivot.y - _pivot.y * h, w, h};
}

float RectTransform::ScreenRotationDegrees() const {
    float degrees = 0.0f;
    for (const RectTransform* r = this; r != nullptr; r = r->ParentRect()) {
        degrees += r->GetTransform().LocalEulerAngles().z;
        // The canvas root's own angle is included, but nothing above it.
        if (r->_rootCanvas != nullptr) {
            break;
        }
    }
    return degrees;
}

}  // namespace engine
