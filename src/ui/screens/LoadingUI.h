#pragma once

#include "engine/core/Event.h"
#include "engine/tween/Sequence.h"
#include "ui/screens/UIPanel.h"

namespace engine {
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace ui {

// The loading screen: a bar that fills in _loadingTime whatever is being loaded, a headset that
// hops and rocks, and a "Loading..." line that types itself again and again. OnLoadFinished
// when the bar is full; FadeOut fades the panel, hides it and raises OnFadeOutCompleted.
class LoadingUI : public UIPanel {
public:
    ENGINE_COMPONENT_NAME(LoadingUI)

    using UIPanel::Show;
    using UIPanel::UIPanel;

    void Show() override;
    void FadeOut();
    void HideHimself();
    void LoadFinisehd();
    void DoLoadingAnim();
    void DoHeadshetAnim();
    void DoTextAnim();
    void OnDestroy() override;

    engine::Event<> OnLoadFinished;
    engine::Event<> OnFadeOutCompleted;

    float _fadeTime = 1.0f;
    engine::Image* _fill = nullptr;
    float _loadingTime = 2.0f;
    engine::Text* _loadingText = nullptr;
    float _textAnimTime = 1.0f;
    engine::RectTransform* _headsetRect = nullptr;
    float _headsetAnimTime = 0.5f;
    float _jump = 20.0f;
    float _punch = 10.0f;
    engine::CanvasGroup* _canvasGroup = nullptr;
    engine::Sequence _headsetAnim;

private:
    void KillAnimations();
};

}  // namespace ui
