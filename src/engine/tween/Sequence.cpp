/*
 * Forwards each timeline edit to the TweenManager, encoding the placement as a time and a flag.
 * Without a manager an edit does nothing, yet it still returns the sequence so that chained calls
 * keep working.
 */
#include "engine/tween/Sequence.h"

#include "engine/tween/TweenManager.h"

namespace engine {

Sequence& Sequence::Append(Tween tween) {
    if (_manager != nullptr) {
        // The negative time stands for the end of the timeline, not a real position.
        _manager->AddToSequence(*this, tween, -1.0f, false);
    }
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    if (_manager != nullptr) {
        // The flag sets this apart from Insert at 0, which passes the same time with false.
        _manager->AddToSequence(*this, tween, 0.0f, true);
    }
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween tween) {
    if (_manager != nullptr) {
        // Negative times are raised to 0; passed through, -1 would look the same as Append.
        _manager->AddToSequence(*this, tween, atSeconds < 0.0f ? 0.0f : atSeconds, false);
    }
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (_manager != nullptr) {
        _manager->AppendInterval(*this, seconds);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(InlineFunction<void()> fn) {
    if (_manager != nullptr) {
        _manager->AddCallback(*this, std::move(fn), -1.0f, false);
    }
    return *this;
}

Sequence& Sequence::PrependCallback(InlineFunction<void()> fn) {
    if (_manager != nullptr) {
        // Time 0 with the flag set asks for a place ahead of callbacks already at 0, whereas
        // InsertCallback at 0 passes false.
        _manager->AddCallback(*this, std::move(fn), 0.0f, true);
    }
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, InlineFunction<void()> fn) {
    if (_manager != nullptr) {
        _manager->AddCallback(*this, std::move(fn), atSeconds < 0.0f ? 0.0f : atSeconds, false);
    }
    return *this;
}

}  // namespace engine
