/*
 * Delays a button's appearance with a sequence of wait, fade and unlock. Show makes the button
 * transparent and unusable, then starts DoAnim; the unlock sits in the sequence's completion, so a
 * Hide before that leaves the button locked until a later Show has run to its end.
 */
#include "ui/screens/NoThanksButton.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"

namespace ui {

void NoThanksButton::Awake() {
    Bind();
}

void NoThanksButton::Show() {
    Bind();
    if (_button == nullptr || _canvasGroup == nullptr) {
        return;
    }
    _button->interactable = false;
    _canvasGroup->SetAlpha(0.0f);
    DoAnim();
}

void NoThanksButton::Hide() {
    anim.Kill();
}

void NoThanksButton::DoAnim() {
    if (_button == nullptr || _canvasGroup == nullptr) {
        return;
    }
    anim.Kill();
    // The callback holds the button itself, so it unlocks the one this sequence was started for.
    engine::Button* button = _button;
    anim = engine::NewSequence(GetTransform());
    // With the defaults the button takes taps after 3 + 1 = 4 seconds.
    anim.AppendInterval(_timeToShow)
        .Append(engine::TweenAlpha(*_canvasGroup, 1.0f, kFadeSeconds))
        .SetLink(GetGameObject())
        .OnComplete([button] { button->interactable = true; });
}

void NoThanksButton::Bind() {
    if (_bound) {
        return;
    }
    // Set before the lookup, so a failed search is not repeated and warns once; parts added later
    // are not picked up.
    _bound = true;
    _button = GetGameObject().GetComponentInChildren<engine::Button>(true);
    _canvasGroup = GetGameObject().GetComponentInChildren<engine::CanvasGroup>(true);
    if (_button == nullptr || _canvasGroup == nullptr) {
        engine::Log::WarningFormat(
            "NoThanksButton on '%s' needs a Button and a CanvasGroup on it or below it; it never "
            "shows. Add them to the control.",
            GetGameObject().Name().c_str());
    }
}

}  // namespace ui
