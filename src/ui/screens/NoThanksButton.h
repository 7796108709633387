#pragma once

#include "engine/scene/Component.h"
#include "engine/tween/Sequence.h"

namespace engine {
class Button;
class CanvasGroup;
}  // namespace engine

namespace ui {

// A way out that shows itself only after a while, so the reward on the screen is seen first:
// it waits _timeToShow seconds, fades in over a second and only then takes taps. What a tap
// does is wired by the screen.
class NoThanksButton : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(NoThanksButton)
    using Component::Component;

    void Awake() override;

    void Show();
    // Stops the appearance where it stands: partly faded in and not usable.
    void Hide();
    void DoAnim();

    static constexpr float kFadeSeconds = 1.0f;

    float _timeToShow = 3.0f;  // seconds before the fade starts
    engine::Button* _button = nullptr;
    engine::CanvasGroup* _canvasGroup = nullptr;
    engine::Sequence anim;

private:
    // Looked up when the component wakes, or on first use when it never has.
    void Bind();

    bool _bound = false;
};

}  // namespace ui
