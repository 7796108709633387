#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/InlineFunction.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {

class GameObject;

// The TweenManager's own bookkeeping; game code goes through Tween, Sequence and the shortcuts.
namespace detail {

// Up to four animated floats (a float, a vector, a colour or a rotation).
struct TweenValue {
    float v[4]{};
};

// One pooled tween or sequence, owned by the TweenManager; game code holds Tween handles.
// Records are reused: clearing keeps the capacity of the strings and the item list, so a
// warmed-up pool starts new tweens without touching the heap.
struct TweenRecord {
    enum class Kind : std::uint8_t { Free, Tweener, Sequence };
    enum class Plugin : std::uint8_t { Lerp, Punch, PunchRotation, Jump, Text };
    static constexpr std::uint32_t kNone = 0xffffffffu;

    // One entry of a sequence's timeline: a nested tween or a callback.
    struct Item {
        float startSeconds = 0.0f;
        float durationSeconds = 0.0f;
        std::uint32_t tween = kNone;
        InlineFunction<void()> callback;
    };

    std::uint32_t generation = 1;
    Kind kind = Kind::Free;
    Plugin plugin = Plugin::Lerp;
    bool killed = false;
    bool paused = false;
    bool started = false;  // start values captured
    bool relative = false;
    bool completeFired = false;  // nested tweens: on-complete already called in this pass
    bool locked = false;         // a sequence that has run: its timeline is fixed
    bool atStart = true;         // sequence: nothing of the current loop has run yet
    int components = 1;
    int loops = 1;  // -1 = endless
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    float delaySeconds = 0.0f;
    float durationSeconds = 0.0f;  // one loop
    float elapsedSeconds = 0.0f;   // top level: time since the tween began, delay included
    float lastSeconds = 0.0f;      // sequence: last time (after the delay) it was moved to
    float timelineSeconds = 0.0f;  // sequence: position on its timeline
    int loopIndex = 0;             // sequence: the loop being played
    std::uint32_t parent = kNone;

    TweenValue start;
    TweenValue end;
    Vector3 punch;
    int vibrato = 10;
    float elasticity = 1.0f;
    float jumpPower = 0.0f;
    int jumps = 1;
    std::string startText;
    std::string endText;
    std::string shownText;

    InlineFunction<TweenValue()> get;
    InlineFunction<void(const TweenValue&)> set;
    InlineFunction<std::string_view()> getText;
    InlineFunction<void(std::string_view)> setText;
    InlineFunction<void()> onComplete;

    const void* target = nullptr;
    GameObject* targetObject = nullptr;  // a destroyed object kills the tween
    GameObject* link = nullptr;

    std::vector<Item> items;
    float lastInsertSeconds = 0.0f;

    [[nodiscard]] float TotalSeconds() const {
        return delaySeconds + durationSeconds * static_cast<float>(loops < 0 ? 1 : loops);
    }
};

}  // namespace detail
}  // namespace engine
