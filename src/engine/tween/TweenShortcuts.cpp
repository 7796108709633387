/*
 * Turns an engine object into a running tween: a shortcut finds the manager of the object's
 * Runtime, hands it a getter and a setter that reach one property through a captured pointer, and
 * binds the resulting handle to the object. The manager keeps both lambdas for use after the
 * shortcut has returned, so binding is what ties the captured pointer to the life of the
 * GameObject. Two operations the manager keeps private, binding and rotation punches, go through a
 * small friend struct.
 */
#include "engine/tween/TweenShortcuts.h"

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

TweenManager& ManagerOf(Transform& t) {
    return t.GetGameObject().GetRuntime().Tweens();
}

TweenManager& ManagerOf(Component& c) {
    return c.GetRuntime().Tweens();
}

}  // namespace

// The manager's entry points that only these shortcuts use.
struct detail::TweenShortcutAccess {
    // Takes the handle by value because Bind needs a modifiable Tween, which the temporary
    // returned by To or Punch could not supply. The manager found through the owner must be the
    // one that made the tween, since a handle is looked up by index and generation in that
    // manager's own records.
    static Tween Bound(Tween tween, const void* target, GameObject& owner) {
        return owner.GetRuntime().Tweens().Bind(tween, target, owner);
    }
    static Tween PunchRotation(TweenManager& m, Transform* t, Vector3 punchDegrees,
                               float durationSeconds, int vibrato, float elasticity) {
        // The general Punch unpacks a Vector3, which cannot hold a quaternion, so rotations have
        // their own entry point.
        return m.PunchRotation(
            [t] {
                // The four floats travel in x, y, z, w order and the setter rebuilds from the same
                // slots, so the two lambdas must change together.
                const Quaternion q = t->LocalRotation();
                return TweenValue{{q.x, q.y, q.z, q.w}};
            },
            [t](const TweenValue& v) {
                t->SetLocalRotation(Quaternion{v.v[0], v.v[1], v.v[2], v.v[3]});
            },
            punchDegrees, durationSeconds, vibrato, elasticity);
    }
};

namespace {

// Left unbound, a tween would not be found by Kill on the object, and would go on calling its
// setter through a dangling pointer once the object was destroyed.
Tween Bound(Tween tween, const void* target, GameObject& owner) {
    return detail::TweenShortcutAccess::Bound(tween, target, owner);
}

}  // namespace

// The transform serves only to find the Runtime; the sequence is not bound to it or to its
// GameObject.
Sequence NewSequence(Transform& anyTransformOfTheRuntime) {
    return ManagerOf(anyTransformOfTheRuntime).NewSequence();
}

// Uniform scale: 2 becomes the end value (2, 2, 2), whatever uneven scale the object had.
Tween TweenScale(Transform& transform, float endScale, float durationSeconds) {
    return TweenScale(transform, Vector3{endScale, endScale, endScale}, durationSeconds);
}

Tween TweenScale(Transform& transform, Vector3 endScale, float durationSeconds) {
    // Captured by value, so the lambdas hold the object's address themselves and do not depend on
    // this call's parameters. The same address becomes the tween's target.
    Transform* t = &transform;
    return Bound(
        ManagerOf(transform).To([t] { return t->LocalScale(); },
                                [t](Vector3 v) { t->SetLocalScale(v); }, endScale, durationSeconds),
        t, t->GetGameObject());
}

Tween TweenPosition(Transform& transform, Vector3 endPosition, float durationSeconds) {
    Transform* t = &transform;
    return Bound(ManagerOf(transform).To([t] { return t->Position(); },
                                         [t](Vector3 v) { t->SetPosition(v); }, endPosition,
                                         durationSeconds),
                 t, t->GetGameObject());
}

// The getter returns a float, so To animates one component instead of three.
Tween TweenPositionY(Transform& transform, float endWorldY, float durationSeconds) {
    Transform* t = &transform;
    return Bound(ManagerOf(transform).To([t] { return t->Position().y; },
                                         [t](float y) {
                                             // Reads the position again at each step and replaces
                                             // only y, so changes made to x and z meanwhile
                                             // survive: an object at (3, 1, 5) given y = 2 goes to
                                             // (3, 2, 5).
                                             Vector3 p = t->Position();
                                             p.y = y;
                                             t->SetPosition(p);
                                         },
                                         endWorldY, durationSeconds),
                 t, t->GetGameObject());
}

Tween TweenLocalPosition(Transform& transform, Vector3 endPosition, float durationSeconds) {
    Transform* t = &transform;
    return Bound(ManagerOf(transform).To([t] { return t->LocalPosition(); },
                                         [t](Vector3 v) { t->SetLocalPosition(v); }, endPosition,
                                         durationSeconds),
                 t, t->GetGameObject());
}

// Takes an offset, not an end value: a punch of (0, 10, 0) swings around the local position read
// by the getter. Being local, it lets a moving parent carry the object along.
Tween PunchPosition(Transform& transform, Vector3 punch, float durationSeconds, int vibrato,
                    float elasticity) {
    Transform* t = &transform;
    return Bound(ManagerOf(transform).Punch([t] { return t->LocalPosition(); },
                                            [t](Vector3 v) { t->SetLocalPosition(v); }, punch,
                                            durationSeconds, vibrato, elasticity),
                 t, t->GetGameObject());
}

Tween PunchScale(Transform& transform, Vector3 punch, float durationSeconds, int vibrato,
                 float elasticity) {
    Transform* t = &transform;
    return Bound(ManagerOf(transform).Punch([t] { return t->LocalScale(); },
                                            [t](Vector3 v) { t->SetLocalScale(v); }, punch,
                                            durationSeconds, vibrato, elasticity),
                 t, t->GetGameObject());
}

Tween PunchRotation(Transform& transform, Vector3 punchDegrees, float durationSeconds, int vibrato,
                    float elasticity) {
    Transform* t = &transform;
    return Bound(detail::TweenShortcutAccess::PunchRotation(ManagerOf(transform), t, punchDegrees,
                                                            durationSeconds, vibrato, elasticity),
                 t, t->GetGameObject());
}

// Moves only the min anchor; moving both takes a second tween from TweenAnchorMax. Both have the
// rect as target, so one Kill on it stops them together.
Tween TweenAnchorMin(RectTransform& rect, Vector2 endAnchor, float durationSeconds) {
    RectTransform* r = &rect;
    return Bound(
        ManagerOf(rect).To([r] { return r->AnchorMin(); }, [r](Vector2 v) { r->SetAnchorMin(v); },
                           endAnchor, durationSeconds),
        r, r->GetGameObject());
}

Tween TweenAnchorMax(RectTransform& rect, Vector2 endAnchor, float durationSeconds) {
    RectTransform* r = &rect;
    return Bound(
        ManagerOf(rect).To([r] { return r->AnchorMax(); }, [r](Vector2 v) { r->SetAnchorMax(v); },
                           endAnchor, durationSeconds),
        r, r->GetGameObject());
}

Tween TweenAnchoredPosition(RectTransform& rect, Vector2 endPosition, float durationSeconds) {
    RectTransform* r = &rect;
    return Bound(ManagerOf(rect).To([r] { return r->AnchoredPosition(); },
                                    [r](Vector2 v) { r->SetAnchoredPosition(v); }, endPosition,
                                    durationSeconds),
                 r, r->GetGameObject());
}

Tween TweenSizeDelta(RectTransform& rect, Vector2 endSize, float durationSeconds) {
    RectTransform* r = &rect;
    return Bound(
        ManagerOf(rect).To([r] { return r->SizeDelta(); }, [r](Vector2 v) { r->SetSizeDelta(v); },
                           endSize, durationSeconds),
        r, r->GetGameObject());
}

Tween JumpAnchoredPosition(RectTransform& rect, Vector2 endPosition, float jumpPower, int jumps,
                           float durationSeconds) {
    RectTransform* r = &rect;
    return Bound(ManagerOf(rect).Jump([r] { return r->AnchoredPosition(); },
                                      [r](Vector2 v) { r->SetAnchoredPosition(v); }, endPosition,
                                      jumpPower, jumps, durationSeconds),
                 r, r->GetGameObject());
}

Tween TweenFill(Image& image, float endFill, float durationSeconds) {
    Image* i = &image;
    return Bound(
        ManagerOf(image).To([i] { return i->FillAmount(); }, [i](float v) { i->SetFillAmount(v); },
                            endFill, durationSeconds),
        i, i->GetGameObject());
}

Tween TweenAlpha(Graphic& graphic, float endAlpha, float durationSeconds) {
    Graphic* g = &graphic;
    return Bound(ManagerOf(graphic).To([g] { return g->color.a; }, [g](float v) { g->color.a = v; },
                                       endAlpha, durationSeconds),
                 g, g->GetGameObject());
}

// Writes alpha along with RGB, so beside a TweenAlpha on the same graphic both set color.a and the
// one applied later in a step wins.
Tween TweenColor(Graphic& graphic, Color endColor, float durationSeconds) {
    Graphic* g = &graphic;
    return Bound(ManagerOf(graphic).To([g] { return g->color; }, [g](Color v) { g->color = v; },
                                       endColor, durationSeconds),
                 g, g->GetGameObject());
}

// SetAlpha clamps to 0..1, so an end value outside that range flattens the tween: going from 0 to
// 1.5, the group reaches 1 at two thirds of the eased progress and stays there.
Tween TweenAlpha(CanvasGroup& group, float endAlpha, float durationSeconds) {
    CanvasGroup* g = &group;
    return Bound(ManagerOf(group).To([g] { return g->Alpha(); }, [g](float v) { g->SetAlpha(v); },
                                     endAlpha, durationSeconds),
                 g, g->GetGameObject());
}

Tween TweenHorizontalNormalizedPosition(ScrollRect& scroll, float endPosition,
                                        float durationSeconds) {
    ScrollRect* s = &scroll;
    return Bound(ManagerOf(scroll).To([s] { return s->HorizontalNormalizedPosition(); },
                                      [s](float v) { s->SetHorizontalNormalizedPosition(v); },
                                      endPosition, durationSeconds),
                 s, s->GetGameObject());
}

Tween TweenVerticalNormalizedPosition(ScrollRect& scroll, float endPosition,
                                      float durationSeconds) {
    ScrollRect* s = &scroll;
    return Bound(ManagerOf(scroll).To([s] { return s->VerticalNormalizedPosition(); },
                                      [s](float v) { s->SetVerticalNormalizedPosition(v); },
                                      endPosition, durationSeconds),
                 s, s->GetGameObject());
}

// Uses the manager's Text instead of To because a string cannot be packed into the four floats of
// a TweenValue.
Tween TweenText(Text& text, std::string_view endText, float durationSeconds) {
    Text* t = &text;
    return Bound(
        ManagerOf(text).Text([t] { return std::string_view(t->GetText()); },
                             [t](std::string_view v) { t->SetText(v); }, endText, durationSeconds),
        t, t->GetGameObject());
}

}  // namespace engine
