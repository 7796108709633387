/*
 * Walks the object tree of each registered canvas into a flat, back-to-front list of draw items,
 * and uses such a list to decide what a touch, the mouse or the wheel hits. A ray cast rebuilds
 * the list and reads it from the end. A press stores the selectable and the scroll view above the
 * hit graphic in a pointer slot, and later moves and the release work from that slot. Canvases,
 * selectables and scroll views are held as raw pointers, so they must be unregistered or forgotten
 * before they are destroyed.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace engine {

UISystem::UISystem(Runtime& runtime) : _runtime(runtime) {
    _canvases.reserve(32);
    _sorted.reserve(32);
    _selectables.reserve(128);
    _hits.reserve(512);
}

// Registering twice keeps the first position, which decides the draw order among canvases of equal
// sortingOrder.
void UISystem::Register(Canvas& canvas) {
    if (std::find(_canvases.begin(), _canvases.end(), &canvas) == _canvases.end()) {
        _canvases.push_back(&canvas);
    }
}

// The sorted copy is purged too, so it holds no dangling pointer before its next rebuild.
void UISystem::Unregister(Canvas& canvas) {
    std::erase(_canvases, &canvas);
    std::erase(_sorted, &canvas);
}

void UISystem::Register(Selectable& selectable) {
    if (std::find(_selectables.begin(), _selectables.end(), &selectable) == _selectables.end()) {
        _selectables.push_back(&selectable);
    }
}

// Clearing the press means its release clicks nothing; the slot stays in use, so a scroll by the
// same pointer goes on.
void UISystem::Unregister(Selectable& selectable) {
    std::erase(_selectables, &selectable);
    for (Pointer& p : _pointers) {
        if (p.pressed == &selectable) {
            p.pressed = nullptr;
        }
    }
}

// The pointer stays down but stops scrolling: its later moves just record the position. EndDrag is
// not called on the view.
void UISystem::Forget(ScrollRect& scroll) {
    for (Pointer& p : _pointers) {
        if (p.scroll == &scroll) {
            p.scroll = nullptr;
            p.dragging = false;
        }
    }
}

// The returned reference is to a shared buffer that the next call refills, and ray casts and
// layout make that call too.
const std::vector<Canvas*>& UISystem::CanvasesInDrawOrder() {
    _sorted.assign(_canvases.begin(), _canvases.end());
    // Insertion sort: stable, allocation-free, and the list is short.
    for (std::size_t i = 1; i < _sorted.size(); ++i) {
        Canvas* c = _sorted[i];
        std::size_t j = i;
        // Strictly greater, so equal orders keep their registration order: 2, 0, 2, 1 becomes 0,
        // 1, 2, 2 with the first 2 still ahead of the second.
        while (j > 0 && _sorted[j - 1]->sortingOrder > c->sortingOrder) {
            _sorted[j] = _sorted[j - 1];
            --j;
        }
        _sorted[j] = c;
    }
    return _sorted;
}

namespace {
Rect Overlap(const Rect& a, const Rect& b) {
    const float x = std::max(a.x, b.x);
    const float y = std::max(a.y, b.y);
    const float xMax = std::min(a.xMax(), b.xMax());
    const float yMax = std::min(a.yMax(), b.yMax());
    // Rects that do not overlap give zero size instead of a negative one: x spans 0..10 and 20..30
    // give x 20, width 0.
    return {x, y, std::max(0.0f, xMax - x), std::max(0.0f, yMax - y)};
}
// Strict comparisons, so rects that merely share an edge do not meet.
bool Meets(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}
}  // namespace

// Visits parents before children and an object's own graphics before its children's, which yields
// back-to-front order. Alpha, blocks and clip are passed by value, so what an object changes
// reaches its descendants but not its siblings.
void UISystem::Walk(GameObject& object, Canvas& canvas, float alpha, bool blocks, Clip clip,
                    std::vector<UIDrawItem>& out) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    RectTransform* rect = nullptr;
    // Groups are read in a pass of their own, so they affect this object's graphics whatever the
    // component order.
    for (const auto& c : object.Components()) {
        if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g != nullptr && g->IsEnabled()) {
            // With 0.5 inherited and 0.5 here the result is 0.25, or 0.5 when parent groups are
            // ignored. Ignoring them also lets this object catch the pointer again under a group
            // that does not block.
            alpha = g->ignoreParentGroups ? g->Alpha() : alpha * g->Alpha();
            blocks = (g->ignoreParentGroups || blocks) && g->blocksRaycasts;
        } else if (auto* r = dynamic_cast<RectTransform*>(c.get())) {
            rect = r;
        }
    }
    if (rect != nullptr) {
        // Done before any screen rect of this object is read, and after the parent's own sync.
        rect->SyncSelf();
    }
    // A scroll view's own graphics stay where it is: only what it holds moves with it.
    const ScrollRect* ownView = clip.view;
    const Rect ownViewRect = clip.viewRect;
    if (auto* mask = object.GetComponent<RectMask>(); mask != nullptr && mask->IsEnabled()) {
        const Rect own = mask->GetRectTransform().ScreenRectInStep();
        // Nested masks narrow each other, so a child mask cannot show more than its parents allow.
        clip.rect = clip.on ? Overlap(clip.rect, own) : own;
        clip.on = true;
        // The first view found on the way down is kept, so nested views report the outermost. Its
        // rect is already cut by any mask further up.
        if (clip.view == nullptr) {
            if (const auto* view = object.GetComponent<ScrollRect>();
                view != nullptr && view->IsEnabled()) {
                clip.view = view;
                clip.viewRect = clip.rect;
            }
        }
    }
    if (auto* grid = object.GetComponent<GridLayoutGroup>(); grid != nullptr && grid->IsEnabled()) {
        // Must come before the children are walked, since their rects are synced and read there.
        grid->ApplyLayout();
    }
    for (const auto& c : object.Components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        // This skips the graphic alone; children of an active object are still walked.
        if (g == nullptr || !g->IsActiveAndEnabled()) {
            continue;
        }
        RectTransform& r = g->GetRectTransform();
        UIDrawItem item;
        item.canvas = &canvas;
        item.graphic = g;
        item.kind = g->GetKind();
        item.screenRect = r.ScreenRectInStep();
        item.rotationDegrees = r.ScreenRotationDegrees();
        item.pivot = r.Pivot();
        // The sign is dropped, so a mirrored object with y scale -1 has scale 1.
        item.scale = std::fabs(r.GetTransform().LossyScale().y);
        item.color = g->color;
        // Colour alpha 0.8 under groups of 0.5 gives 0.4. An item of alpha 0 is still listed and
        // can still catch the pointer.
        item.color.a *= alpha;
        item.catchesPointer = g->raycastTarget && blocks;
        item.clipped = clip.on;
        item.clipRect = clip.rect;
        item.scrollView = ownView;
        item.scrollViewRect = ownViewRect;
        // screenRect ignores the rotation, so it cannot tell whether a rotated item is out of
        // sight; such items stay in the list and rely on clipRect.
        if (clip.on && item.rotationDegrees == 0.0f && !Meets(item.screenRect, clip.rect)) {
            continue;  // scrolled out of its view
        }
        out.push_back(item);
    }
    for (Transform* child : object.GetTransform().Children()) {
        GameObject& o = child->GetGameObject();
        // The nested canvas starts its own walk with alpha 1, blocking on and no clip, so groups
        // and masks above it do not reach its contents. A disabled one is skipped here as well.
        if (Canvas* nested = o.GetComponent<Canvas>(); nested != nullptr && nested != &canvas) {
            continue;  // drawn as a canvas of its own
        }
        Walk(o, canvas, alpha, blocks, clip, out);
    }
}

// Appends without clearing, so the caller empties the list when it wants a fresh one.
void UISystem::BuildDrawList(Canvas& canvas, std::vector<UIDrawItem>& out) {
    canvas.GetRectTransform().Sync();
    Walk(canvas.GetGameObject(), canvas, 1.0f, true, Clip{}, out);
}

void UISystem::BuildDrawList(std::vector<UIDrawItem>& out) {
    for (Canvas* canvas : CanvasesInDrawOrder()) {
        BuildDrawList(*canvas, out);
    }
}

void UISystem::LayoutAll() {
    // clear() keeps the capacity, so repeated layouts reuse the storage.
    _hits.clear();
    BuildDrawList(_hits);
}

Graphic* UISystem::Raycast(Vector2 screenPoint) {
    // Lays everything out again, so the answer reflects changes made since the last layout, at the
    // cost of a full walk for each call.
    LayoutAll();
    // Runs backwards because later items are drawn on top; testing before the decrement keeps the
    // unsigned index from wrapping on an empty list.
    for (std::size_t i = _hits.size(); i-- > 0;) {
        const UIDrawItem& item = _hits[i];
        if (item.catchesPointer && item.screenRect.Contains(screenPoint) &&
            (!item.clipped || item.clipRect.Contains(screenPoint))) {
            return const_cast<Graphic*>(item.graphic);
        }
    }
    return nullptr;
}

// Climbs from the graphic's own object up to and including the nearest canvas object. A disabled
// selectable is passed over, but one that is not interactable is returned, so it takes the press
// instead of letting it through to a parent.
Selectable* UISystem::SelectableAbove(const Graphic& graphic) {
    for (const GameObject* o = &graphic.GetGameObject(); o != nullptr; o = o->Parent()) {
        if (auto* s = o->GetComponent<Selectable>(); s != nullptr && s->IsActiveAndEnabled()) {
            return s;
        }
        if (o->GetComponent<Canvas>() != nullptr) {
            break;
        }
    }
    return nullptr;
}

// Independent of the selectable search: a button inside a list yields both, and the movement
// decides between click and scroll.
ScrollRect* UISystem::ScrollAbove(const Graphic& graphic) {
    for (const GameObject* o = &graphic.GetGameObject(); o != nullptr; o = o->Parent()) {
        if (auto* s = o->GetComponent<ScrollRect>(); s != nullptr && s->IsActiveAndEnabled()) {
            return s;
        }
        if (o->GetComponent<Canvas>() != nullptr) {
            break;
        }
    }
    return nullptr;
}

ScrollRect* UISystem::WheelScrollAbove(const Graphic& graphic, bool vertical) {
    for (const GameObject* o = &graphic.GetGameObject(); o != nullptr; o = o->Parent()) {
        // A view that cannot move along the wheel's axis is passed over, so a vertical wheel step
        // over a horizontal-only strip reaches the vertical list around it.
        if (auto* s = o->GetComponent<ScrollRect>();
            s != nullptr && s->IsActiveAndEnabled() && (vertical ? s->vertical : s->horizontal)) {
            return s;
        }
        if (o->GetComponent<Canvas>() != nullptr) {
            break;
        }
    }
    return nullptr;
}

void UISystem::HandleWheel(Vector2 steps, Vector2 position) {
    Graphic* g = Raycast(position);
    if (g == nullptr) {
        return;
    }
    // One axis per event, with vertical winning: steps (3, 1) scroll by (0, 1).
    const bool vertical = steps.y != 0.0f;
    if (ScrollRect* scroll = WheelScrollAbove(*g, vertical)) {
        scroll->Scroll(vertical ? Vector2{0.0f, steps.y} : Vector2{steps.x, 0.0f});
    }
}

Selectable* UISystem::SelectableAt(Vector2 screenPoint) {
    Graphic* g = Raycast(screenPoint);
    return g != nullptr ? SelectableAbove(*g) : nullptr;
}

UISystem::Pointer* UISystem::FindPointer(std::int32_t id) {
    for (Pointer& p : _pointers) {
        // The used flag matters because a free slot has id 0, which could be a real finger's id.
        if (p.used && p.id == id) {
            return &p;
        }
    }
    return nullptr;
}

void UISystem::ProcessInput(const Input& input) {
    if (_canvases.empty()) {
        return;
    }
    // Positions of UI objects are current for the frame's Update.
    LayoutAll();
    for (const Touch& t : input.Touches()) {
        HandlePointer(t.fingerId, t.phase, t.position);
    }
    const Vector2 mouse = input.MousePosition();
    // When the mouse is also reported as touches, handling it here too would process the same
    // press twice. The wheel is still handled below.
    if (!input.MouseAlsoTouches()) {
        if (input.GetMouseButtonDown(0)) {
            HandlePointer(kMousePointerId, TouchPhase::Began, mouse);
        } else if (input.GetMouseButton(0)) {
            HandlePointer(kMousePointerId, TouchPhase::Moved, mouse);
        }
        // Not an else branch, so a button pressed and released within one frame sends both Began
        // and Ended and can click.
        if (input.GetMouseButtonUp(0)) {
            HandlePointer(kMousePointerId, TouchPhase::Ended, mouse);
        }
    }
    if (const Vector2 wheel = input.MouseScrollDelta(); wheel.x != 0.0f || wheel.y != 0.0f) {
        HandleWheel(wheel, mouse);
    }
}

void UISystem::HandlePointer(std::int32_t id, TouchPhase phase, Vector2 position) {
    Pointer* p = FindPointer(id);
    switch (phase) {
        case TouchPhase::Began: {
            // A Began for an id that still has a slot reuses it, dropping the old press.
            if (p == nullptr) {
                for (Pointer& free : _pointers) {
                    if (!free.used) {
                        p = &free;
                        break;
                    }
                }
            }
            if (p == nullptr) {
                return;  // more fingers than slots: the extra ones do nothing
            }
            Graphic* g = Raycast(position);
            *p = Pointer{};
            p->id = id;
            p->used = true;
            p->pressed = g != nullptr ? SelectableAbove(*g) : nullptr;
            p->scroll = g != nullptr ? ScrollAbove(*g) : nullptr;
            p->start = position;
            p->last = position;
            return;
        }
        case TouchPhase::Moved:
        case TouchPhase::Stationary: {
            // Without a scroll view a press survives sliding off its target; the release position
            // decides whether it clicks.
            if (p == nullptr || p->scroll == nullptr) {
                if (p != nullptr) {
                    p->last = position;
                }
                return;
            }
            // Measured from the start, so slow movement adds up: at 6 pixels nothing happens, at
            // 12 the drag begins and the view gets all 12 at once. Exactly 10 is not yet a drag.
            if (!p->dragging && Distance(position, p->start) > kDragThresholdPixels) {
                p->dragging = true;
                p->pressed = nullptr;  // a drag is not a click
                p->scroll->BeginDrag();
                p->scroll->Drag(position - p->start);
            } else if (p->dragging) {
                // Later moves pass on just the step since the last position.
                p->scroll->Drag(position - p->last);
            }
            p->last = position;
            return;
        }
        case TouchPhase::Ended: {
            if (p == nullptr) {
                return;
            }
            // Copied out because the slot is reset before the click, which leaves it free while
            // the click handler runs.
            Selectable* pressed = p->pressed;
            if (p->dragging && p->scroll != nullptr) {
                p->scroll->EndDrag();
            }
            *p = Pointer{};
            if (pressed == nullptr) {
                return;
            }
            // Hit again at the release point and compared by selectable, not graphic, so pressing
            // a button's background and releasing on its label still clicks.
            Graphic* g = Raycast(position);
            if (g != nullptr && SelectableAbove(*g) == pressed && pressed->IsInteractable()) {
                pressed->OnPointerClick();
            }
            return;
        }
        case TouchPhase::Canceled:
            // Ends a running drag and frees the slot without clicking.
            if (p != nullptr) {
                if (p->dragging && p->scroll != nullptr) {
                    p->scroll->EndDrag();
                }
                *p = Pointer{};
            }
            return;
    }
}

}  // namespace engine
