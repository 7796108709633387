/*
 * Runs a loading panel from tweens alone: a bar fill of fixed length, a repeating headset sequence
 * and a repeating text. Show starts all three, and the end of the fill raises OnLoadFinished but
 * leaves the panel up. Hiding takes a separate FadeOut, which ends in HideHimself. The two loops
 * have no end of their own, so KillAnimations stops them on hiding and on destruction.
 */
#include "ui/screens/LoadingUI.h"

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace ui {

namespace {
constexpr const char* kLoadingText = "Loading...";
}

void LoadingUI::Show() {
    UIPanel::Show();
    _canvasGroup = GetComponent<engine::CanvasGroup>();
    DoLoadingAnim();
    DoHeadshetAnim();
    DoTextAnim();
}

void LoadingUI::DoLoadingAnim() {
    // Without a fill image no tween is started, and so none ends in OnLoadFinished.
    if (_fill == nullptr) {
        return;
    }
    // A second showing restarts the bar rather than running two fills side by side.
    GetRuntime().Tweens().Kill(_fill);
    _fill->SetFillAmount(0.0f);
    engine::TweenFill(*_fill, 1.0f, _loadingTime).SetLink(GetGameObject()).OnComplete([this] {
        LoadFinisehd();
    });
}

void LoadingUI::LoadFinisehd() {
    OnLoadFinished.Raise();
}

void LoadingUI::DoHeadshetAnim() {
    if (_headsetRect == nullptr) {
        return;
    }
    // The sequence loops without end, so one left from an earlier showing would go on driving the
    // same rect beside the new one.
    _headsetAnim.Kill();
    const engine::Vector2 target{_headsetRect->AnchorMin().x, _headsetRect->AnchorMax().y};
    _headsetAnim = engine::NewSequence(GetTransform());
    _headsetAnim
        .Append(engine::JumpAnchoredPosition(*_headsetRect, target, _jump, 1, _headsetAnimTime))
        .Join(engine::PunchRotation(_headsetRect->GetTransform(), {0.0f, 0.0f, _punch},
                                    _headsetAnimTime, 6, 1.0f))
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetLink(GetGameObject());
}

void LoadingUI::DoTextAnim() {
    if (_loadingText == nullptr) {
        return;
    }
    // The same holds for the text: an earlier endless tween would keep writing to this line.
    GetRuntime().Tweens().Kill(_loadingText);
    engine::TweenText(*_loadingText, kLoadingText, _textAnimTime)
        .SetLoops(-1, engine::LoopType::Restart)
        .SetLink(GetGameObject());
}

void LoadingUI::FadeOut() {
    if (_canvasGroup == nullptr) {
        // Never shown, or no group to fade: nothing is seen, so it hides at once.
        HideHimself();
        return;
    }
    engine::TweenAlpha(*_canvasGroup, 0.0f, _fadeTime).SetLink(GetGameObject()).OnComplete([this] {
        HideHimself();
    });
}

void LoadingUI::HideHimself() {
    KillAnimations();
    UIPanel::Hide();
    // Raised last, so a listener finds the panel stopped and hidden, and can show it again without
    // its new tweens being killed here.
    OnFadeOutCompleted.Raise();
}

void LoadingUI::OnDestroy() {
    KillAnimations();
}

void LoadingUI::KillAnimations() {
    // No handle is kept for the fill and text tweens, so they are found by their target; the
    // headset sequence has its own handle.
    engine::TweenManager& tweens = GetRuntime().Tweens();
    if (_fill != nullptr) {
        tweens.Kill(_fill);
    }
    if (_loadingText != nullptr) {
        tweens.Kill(_loadingText);
    }
    _headsetAnim.Kill();
}

}  // namespace ui
