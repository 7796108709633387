#pragma once

#include "engine/tween/Tween.h"

namespace engine {

// A timeline of tweens and callbacks played as one tween. Append places after everything so
// far, Join at the start of the last placed tween, Insert at a given time. Nested tweens start
// (take their start values) when the timeline reaches them, so a callback placed before a tween
// can set up what that tween animates from. The timeline is fixed once the sequence has run.
class Sequence : public Tween {
public:
    Sequence() = default;

    Sequence& Append(Tween tween);
    Sequence& Join(Tween tween);
    Sequence& Insert(float atSeconds, Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(InlineFunction<void()> fn);
    // A callback at the very start, before anything already placed at time 0.
    Sequence& PrependCallback(InlineFunction<void()> fn);
    Sequence& InsertCallback(float atSeconds, InlineFunction<void()> fn);

    // Sequences are linear unless set.
    Sequence& SetEase(Ease ease) {
        Tween::SetEase(ease);
        return *this;
    }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) {
        Tween::SetLoops(loops, type);
        return *this;
    }
    Sequence& SetDelay(float seconds) {
        Tween::SetDelay(seconds);
        return *this;
    }
    Sequence& OnComplete(InlineFunction<void()> fn) {
        Tween::OnComplete(std::move(fn));
        return *this;
    }
    Sequence& SetTarget(const void* target) {
        Tween::SetTarget(target);
        return *this;
    }
    Sequence& SetLink(GameObject& object) {
        Tween::SetLink(object);
        return *this;
    }

private:
    friend class TweenManager;
    using Tween::Tween;
};

}  // namespace engine
