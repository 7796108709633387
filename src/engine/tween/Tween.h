#pragma once

#include <cstdint>

#include "engine/core/InlineFunction.h"
#include "engine/tween/Ease.h"

namespace engine {

class GameObject;
class TweenManager;
namespace detail {
struct TweenRecord;
}

enum class LoopType { Restart, Yoyo };

// A handle to one tween (or sequence) of a TweenManager. Copyable and cheap; once the tween has
// completed or been killed every call on the handle does nothing and IsActive() is false, so a
// component may keep a handle to a long-finished tween and kill it safely.
// Settings (ease, loops, delay, callbacks) are meant to be made right after creation.
class Tween {
public:
    Tween() = default;

    // OutQuad unless set.
    Tween& SetEase(Ease ease);
    // loops = -1 plays for ever; Yoyo plays every other loop backwards.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    // The end value is added to the value found at the start.
    Tween& SetRelative();
    // Called once when the tween reaches its end; never when it is killed without completing.
    Tween& OnComplete(InlineFunction<void()> fn);
    // What Kill(target) matches; shortcuts set it to the tweened component.
    Tween& SetTarget(const void* target);
    // Killed (without completing) when that object is destroyed; for callbacks that use it.
    Tween& SetLink(GameObject& object);

    // Stops the tween where it stands; with complete = true it jumps to its end first and calls
    // its on-complete. Nested tweens are controlled through their sequence.
    void Kill(bool complete = false);
    // Jumps to the end, calls on-complete, and ends the tween.
    void Complete();
    // A paused tween keeps its place and its values until played again.
    void Pause();
    void Play();
    [[nodiscard]] bool IsPlaying() const;

    [[nodiscard]] bool IsActive() const;
    // Length of one loop in seconds (sequences: their timeline).
    [[nodiscard]] float DurationSeconds() const;
    [[nodiscard]] float ElapsedSeconds() const;
    [[nodiscard]] bool operator==(const Tween& other) const = default;

protected:
    friend class TweenManager;
    friend class Sequence;
    Tween(TweenManager* manager, std::uint32_t index, std::uint32_t generation)
        : _manager(manager), _index(index), _generation(generation) {}
    [[nodiscard]] detail::TweenRecord* Record() const;

    TweenManager* _manager = nullptr;
    std::uint32_t _index = 0;
    std::uint32_t _generation = 0;
};

}  // namespace engine
