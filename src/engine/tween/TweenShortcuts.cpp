#include "engine/tween/TweenShortcuts.h"

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {

TweenManager& ManagerOf(Transform& t) {
    return t.GetGameObject().GetRuntime().Tweens();
}

Tween Bound(Tween tween, const void* target, GameObject& owner) {
    TweenManager* m = &owner.GetRuntime().Tweens();
    return m->Bind(tween, target, owner);
}

}  // namespace

Sequence NewSequence(Transform& anyTransformOfTheRuntime) {
    return ManagerOf(anyTransformOfTheRuntime).NewSequence();
}

Tween TweenScale(Transform& transform, float endScale, float durationSeconds) {
    return TweenScale(transform, Vector3{endScale, endScale, endScale}, durationSeconds);
}

Tween TweenScale(Transform& transform, Vector3 endScale, float durationSeconds) {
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

Tween TweenPositionY(Transform& transform, float endWorldY, float durationSeconds) {
    Transform* t = &transform;
    return Bound(ManagerOf(transform).To([t] { return t->Position().y; },
                                         [t](float y) {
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
    return Bound(ManagerOf(transform).PunchRotation(
                     [t] {
                         const Quaternion q = t->LocalRotation();
                         return TweenValue{{q.x, q.y, q.z, q.w}};
                     },
                     [t](const TweenValue& v) {
                         t->SetLocalRotation(Quaternion{v.v[0], v.v[1], v.v[2], v.v[3]});
                     },
                     punchDegrees, durationSeconds, vibrato, elasticity),
                 t, t->GetGameObject());
}

}  // namespace engine
