/*
 * Forwards each call on a handle to one record owned by the manager, so all copies of a handle act
 * on the same tween. Record() looks the record up by index and generation on every call and keeps
 * no pointer. When it finds nothing, setters still return *this, so a chain of calls goes on
 * harmlessly after the tween has ended.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine {

using detail::TweenRecord;

TweenRecord* Tween::Record() const {
    return _manager != nullptr ? _manager->Find(_index, _generation) : nullptr;
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenRecord* r = Record()) {
        r->ease = ease;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (TweenRecord* r = Record()) {
        // The parent stored this child's total length when it was added, so a change made now
        // would not reach that stored length.
        if (r->parent != TweenRecord::kNone) {
            Log::Warning("SetLoops on a tween inside a sequence is ignored; set it before Append.");
            return *this;
        }
        // Any negative count is stored as -1, the endless value; 0 is kept as it is.
        r->loops = loops < 0 ? -1 : loops;
        r->loopType = type;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (TweenRecord* r = Record()) {
        if (r->parent != TweenRecord::kNone) {
            Log::Warning("SetDelay on a tween inside a sequence is ignored; set it before Append.");
            return *this;
        }
        // Negative and NaN delays both fail the comparison and become 0.
        r->delaySeconds = seconds > 0.0f ? seconds : 0.0f;
    }
    return *this;
}

Tween& Tween::SetRelative() {
    // The flag is read once, when the start value is captured, so it is refused after that.
    if (TweenRecord* r = Record(); r != nullptr && !r->started) {
        r->relative = true;
    }
    return *this;
}

Tween& Tween::OnComplete(InlineFunction<void()> fn) {
    if (TweenRecord* r = Record()) {
        r->onComplete = std::move(fn);
    }
    return *this;
}

Tween& Tween::SetTarget(const void* target) {
    if (TweenRecord* r = Record()) {
        r->target = target;
    }
    return *this;
}

Tween& Tween::SetLink(GameObject& object) {
    if (TweenRecord* r = Record()) {
        r->link = &object;
    }
    return *this;
}

void Tween::Kill(bool complete) {
    if (_manager != nullptr) {
        _manager->Kill(_index, _generation, complete);
    }
}

void Tween::Complete() {
    Kill(true);
}

void Tween::Pause() {
    if (TweenRecord* r = Record()) {
        r->paused = true;
    }
}

void Tween::Play() {
    if (TweenRecord* r = Record()) {
        r->paused = false;
    }
}

bool Tween::IsPlaying() const {
    const TweenRecord* r = Record();
    // A tween still waiting out its delay counts as playing.
    return r != nullptr && !r->paused;
}

bool Tween::IsActive() const {
    return Record() != nullptr;
}

float Tween::DurationSeconds() const {
    const TweenRecord* r = Record();
    return r != nullptr ? r->durationSeconds : 0.0f;
}

float Tween::ElapsedSeconds() const {
    const TweenRecord* r = Record();
    return r != nullptr ? r->elapsedSeconds : 0.0f;
}

}  // namespace engine
