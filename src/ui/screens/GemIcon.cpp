/*
 * Animates the icon with one tween at a time on its anchored position. Rect captures the resting
 * place once, and every hop is measured from it.
 */
#include "ui/screens/GemIcon.h"

#include "engine/loop/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/RectTransform.h"

namespace ui {

void GemIcon::Awake() {
    Rect();
}

void GemIcon::OnDestroy() {
    // Uses _rect rather than Rect() so that destruction doesn't start a lookup; the tween must not
    // outlive the rect it moves.
    if (_rect != nullptr) {
        GetRuntime().Tweens().Kill(_rect);
    }
}

void GemIcon::DoEarnGemsAnim() {
    Hop(_jump);
}

void GemIcon::DoLooseGemsAnim() {
    Hop(-_jump);
}

void GemIcon::StopCurrentAnim() {
    if (Rect() != nullptr) {
        GetRuntime().Tweens().Complete(_rect);
    }
    ResetIcon();
}

void GemIcon::ResetIcon() {
    if (_rect != nullptr) {
        _rect->SetAnchoredPosition(_initialPos);
    }
}

engine::RectTransform* GemIcon::Rect() {
    if (!_bound) {
        _bound = true;
        _rect = GetComponent<engine::RectTransform>();
        if (_rect != nullptr) {
            _initialPos = _rect->AnchoredPosition();
        }
    }
    return _rect;
}

void GemIcon::Hop(float height) {
    if (Rect() == nullptr) {
        return;
    }
    // The running hop is finished and the icon put back before the next starts; otherwise a gain
    // arriving mid-hop would begin from a raised position.
    GetRuntime().Tweens().Complete(_rect);
    ResetIcon();
    engine::JumpAnchoredPosition(*_rect, _initialPos, height, 1, _animTime);
}

}  // namespace ui
