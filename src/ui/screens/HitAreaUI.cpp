/*
 * Turns an anchored screen rect into a band in the world and slides that rect upwards.
 * GetHitAreaInfo hands the camera, the space around the rect, its anchors and the hit area's
 * position to the gameplay geometry, and keeps the corners and distance that come back.
 * MoveHitArea runs one tween for each edge, and the end of the upper one leads through
 * MoveCompleted to the event. Rect() stores the starting anchors that ResetHitArea puts back, so
 * it has to run before anything moves them.
 */
#include "ui/screens/HitAreaUI.h"

#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/RectTransform.h"
#include "engine/view/Camera.h"
#include "gameplay/judging/HitBandGeometry.h"

namespace ui {

void HitAreaUI::Awake() {
    (void)Rect();
}

// Takes the rect and its anchors in one step, so the stored anchors date from before the first
// slide. A failed lookup is not remembered: the next call tries again.
engine::RectTransform* HitAreaUI::Rect() {
    if (_rectTransform == nullptr) {
        _rectTransform = GetComponent<engine::RectTransform>();
        if (_rectTransform != nullptr) {
            _initialAnchorMin = _rectTransform->AnchorMin();
            _initialAnchorMax = _rectTransform->AnchorMax();
        }
    }
    return _rectTransform;
}

gameplay::HitAreaInfo HitAreaUI::GetHitAreaInfo(const engine::Transform& hitAreaTransform) {
    engine::RectTransform* rect = Rect();
    const engine::Camera* camera = GetRuntime().MainCamera();
    if (rect == nullptr || camera == nullptr) {
        engine::Log::WarningFormat(
            "HitAreaUI on '%s' needs a RectTransform on its object and a main camera in the "
            "scene; the band stays where the hit area is",
            GetGameObject().Name().c_str());
        // On this path worldCorners and distanceBetweenCameraAndHitArea keep the values of the
        // last call that succeeded.
        return gameplay::HitAreaInfo(hitAreaTransform.Position(), {1.0f, 1.0f, 1.0f});
    }
    rect->Sync();
    // The anchors are fractions of the rect the marker sits in: the screen on a canvas of its
    // own, the letterboxed frame inside one.
    const engine::Screen& screen = GetRuntime().GetScreen();
    engine::RectTransform* parent = rect->IsCanvasRoot() ? nullptr : rect->ParentRect();
    const engine::Rect space = parent != nullptr
                                   ? parent->ScreenRect()
                                   : engine::Rect{0.0f, 0.0f, static_cast<float>(screen.Width()),
                                                  static_cast<float>(screen.Height())};
    const engine::Vector3 pivot = GetTransform().Position();
    const gameplay::HitBandGeometry band =
        gameplay::GetHitAreaInfo(*camera, space, rect->AnchorMin(), rect->AnchorMax(),
                                 {pivot.x, pivot.y}, hitAreaTransform.Position());
    worldCorners = band.worldCorners;
    distanceBetweenCameraAndHitArea = band.distanceBetweenCameraAndHitArea;
    return band.info;
}

void HitAreaUI::MoveHitArea(const engine::Transform& hitAreaTransform) {
    engine::RectTransform* rect = Rect();
    if (rect == nullptr) {
        return;
    }
    const engine::Vector2 min = rect->AnchorMin();
    const engine::Vector2 max = rect->AnchorMax();
    // Both edges rise by the same amount, so the marker keeps its height: anchors at 0.2 and 0.3
    // with a move of 0.1 end at 0.3 and 0.4.
    _moveMin = engine::TweenAnchorMin(*rect, {min.x, min.y + _moveAmount}, _animTime);
    _moveMax = engine::TweenAnchorMax(*rect, {max.x, max.y + _moveAmount}, _animTime);
    // One callback is enough, as both tweens last _animTime. The hit area's transform is captured
    // by reference and has to outlive the slide.
    _moveMax.OnComplete([this, &hitAreaTransform] { MoveCompleted(hitAreaTransform); });
}

void HitAreaUI::MoveCompleted(const engine::Transform& hitAreaTransform) {
    // The band is worked out only when somebody listens; without a handler the stored corners are
    // not refreshed either.
    if (OnHitAreaMoved.HandlerCount() > 0) {
        OnHitAreaMoved.Raise(GetHitAreaInfo(hitAreaTransform));
    }
}

bool HitAreaUI::Moving() const {
    return _moveMax.IsActive();
}

void HitAreaUI::ResetHitArea() {
    engine::RectTransform* rect = Rect();
    if (rect == nullptr) {
        return;
    }
    // A slide still running would carry the marker off again.
    _moveMin.Kill();
    _moveMax.Kill();
    rect->SetAnchors(_initialAnchorMin, _initialAnchorMax);
}

}  // namespace ui
