/*
 * Plays a short pop-up for a score amount on one reused object. Initialize records the starting
 * height and has to run before the first Show. Each Show stops the running sequence, lets
 * InitializeAnim reset scale, height and alpha, and builds a new sequence that ends in Hide.
 */
#include "ui/screens/NewScore.h"

#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace ui {

void NewScore::Initialize() {
    if (_text == nullptr) {
        _text = GetGameObject().GetComponentInChildren<engine::Text>(true);
    }
    if (auto* rect = GetComponent<engine::RectTransform>()) {
        rect->Sync();
    }
    _initialHeight = GetTransform().Position().y;
    Hide();
}

void NewScore::Show(float amount) {
    GetGameObject().SetActive(true);
    _anim.Kill();
    _anim = engine::NewSequence(GetTransform());
    InitializeAnim(amount);
    engine::Transform& t = GetTransform();
    // Growing and rising share the first step and the fade follows: 0.5 + 0.5 = 1 second with the
    // defaults. Without a text the pop-up ends after the first step.
    _anim.Append(engine::TweenScale(t, 1.0f, _scaleDutation))
        .Join(engine::TweenPositionY(t, _initialHeight + _yMove, _scaleDutation));
    if (_text != nullptr) {
        _anim.Append(engine::TweenAlpha(*_text, 0.0f, _fadeDuration));
    }
    _anim.OnComplete([this] { Hide(); });
}

void NewScore::InitializeAnim(float amount) {
    engine::Transform& t = GetTransform();
    t.SetLocalScale({_initialScale, _initialScale, _initialScale});
    const engine::Vector3 at = t.Position();
    // Only the height goes back to its start; x and z stay where the object is now.
    t.SetPosition({at.x, _initialHeight, at.z});
    if (_text == nullptr) {
        return;
    }
    _text->SetAlpha(1.0f);
    // A fixed buffer: this runs at every scored hit.
    char line[40];
    line[0] = '+';
    // The digits go in behind the plus sign, so the whole text is one longer than they are: 25
    // becomes "+25", 1 + 2 characters.
    const std::string_view digits = engine::ShortestText(amount, line + 1, sizeof line - 1);
    _text->SetText(std::string_view(line, 1 + digits.size()));
}

void NewScore::Hide() {
    GetGameObject().SetActive(false);
}

}  // namespace ui
