#pragma once

#include "engine/scene/Component.h"
#include "engine/tween/Sequence.h"

namespace engine {
class Text;
}

namespace ui {

// The "+points" pop-up beside the score: each new score starts it again from its first height,
// growing and rising, then fading; hidden when done.
class NewScore : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(NewScore)
    using Component::Component;

    // Finds its text the first time and remembers where every pop-up starts.
    void Initialize();
    void Show(float amount);
    void Hide();

    float _initialScale = 0.5f;
    float _scaleDutation = 0.5f;
    float _fadeDuration = 0.5f;
    float _yMove = 5.0f;
    engine::Text* _text = nullptr;
    engine::Sequence _anim;
    float _initialHeight = 0.0f;

private:
    void InitializeAnim(float amount);
};

}  // namespace ui
