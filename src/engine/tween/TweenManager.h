#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/detail/TweenRecord.h"

namespace engine {

class GameObject;
namespace detail {
struct TweenShortcutAccess;
}

// Runs every tween and sequence of one Runtime: created through it (or the shortcuts in
// TweenShortcuts.h), advanced once per frame by Runtime::Tick, whether or not their targets are
// active. Records are pooled; after warm-up starting and running tweens allocates nothing.
// A tween made during a frame's game code moves by that frame's time at the tween step; one
// made inside a tween callback starts with the next frame. Destroying an object kills the
// tweens that animate it (or are linked to it) without completing them.
class TweenManager {
    using TweenRecord = detail::TweenRecord;
    using TweenValue = detail::TweenValue;

public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void Advance(float dtSeconds);

    // A tween of any float, Vector2, Vector3 or Color through a getter and a setter.
    template <typename Getter, typename Setter>
    Tween To(Getter get, Setter set, std::invoke_result_t<Getter> end, float durationSeconds) {
        using T = std::invoke_result_t<Getter>;
        return Create(
            TweenRecord::Plugin::Lerp, Components<T>(),
            [g = std::move(get)]() { return Pack(g()); },
            [s = std::move(set)](const TweenValue& v) { s(Unpack<T>(v)); }, Pack(end),
            durationSeconds);
    }

    // Pushes the value by `punch` and springs back to the start: `vibrato` swings per second,
    // elasticity 0..1 is how far each swing overshoots the other way.
    template <typename Getter, typename Setter>
    Tween Punch(Getter get, Setter set, Vector3 punch, float durationSeconds, int vibrato = 10,
                float elasticity = 1.0f) {
        Tween t = Create(
            TweenRecord::Plugin::Punch, 3, [g = std::move(get)]() { return Pack(g()); },
            [s = std::move(set)](const TweenValue& v) { s(Unpack<Vector3>(v)); }, TweenValue{},
            durationSeconds);
        SetPunch(t, punch, vibrato, elasticity);
        return t;
    }

    // Hops a 2D value from its start to `end`, `jumps` times with peak height `jumpPower`.
    template <typename Getter, typename Setter>
    Tween Jump(Getter get, Setter set, Vector2 end, float jumpPower, int jumps,
               float durationSeconds) {
        Tween t = Create(
            TweenRecord::Plugin::Jump, 2, [g = std::move(get)]() { return Pack(g()); },
            [s = std::move(set)](const TweenValue& v) { s(Unpack<Vector2>(v)); }, Pack(end),
            durationSeconds);
        SetJump(t, jumpPower, jumps);
        return t;
    }

    // Types `end` over the duration, starting from the text found at the start: the first
    // characters of `end` replace those of the old text one by one.
    template <typename Getter, typename Setter>
    Tween Text(Getter get, Setter set, std::string_view end, float durationSeconds) {
        return CreateText(InlineFunction<std::string_view()>(std::move(get)),
                          InlineFunction<void(std::string_view)>(std::move(set)), end,
                          durationSeconds);
    }

    [[nodiscard]] Sequence NewSequence();

    // Kills every top-level tween whose target is `target` and every sequence holding one.
    // Returns how many were killed.
    int Kill(const void* target, bool complete = false);
    // Brings every tween on `target` to its end at once, with its on-complete.
    int Complete(const void* target);
    void KillAll();
    // Kills (without completing) what animates the object or is linked to it.
    void HandleObjectDestroyed(const GameObject& object);

    [[nodiscard]] std::size_t ActiveCount() const;
    [[nodiscard]] bool IsTweening(const void* target) const;

private:
    friend class Tween;
    friend class Sequence;
    friend struct detail::TweenShortcutAccess;

    static constexpr std::size_t kInitialRecords = 256;
    static constexpr std::size_t kItemsReserved = 8;  // per record, made at start

    // Used by the handles.
    [[nodiscard]] TweenRecord* Find(std::uint32_t index, std::uint32_t generation);
    [[nodiscard]] const TweenRecord* Find(std::uint32_t index, std::uint32_t generation) const;
    void Kill(std::uint32_t index, std::uint32_t generation, bool complete);
    void AddToSequence(Sequence& sequence, Tween tween, float atSeconds, bool join);
    void AddCallback(Sequence& sequence, InlineFunction<void()> fn, float atSeconds, bool prepend);
    void AppendInterval(Sequence& sequence, float seconds);

    // Used by the shortcuts.
    // Punch of a rotation given as a quaternion; the swing is in Euler degrees.
    Tween PunchRotation(InlineFunction<TweenValue()> getQuaternion,
                        InlineFunction<void(const TweenValue&)> setQuaternion, Vector3 punchDegrees,
                        float durationSeconds, int vibrato, float elasticity);
    // Kill(target) finds it; destroying `owner` kills it.
    Tween& Bind(Tween& tween, const void* target, GameObject& owner);

    template <typename T>
    static constexpr int Components() {
        if constexpr (std::is_same_v<T, float>) {
            return 1;
        } else if constexpr (std::is_same_v<T, Vector2>) {
            return 2;
        } else if constexpr (std::is_same_v<T, Vector3>) {
            return 3;
        } else {
            static_assert(std::is_same_v<T, Color>,
                          "tweens animate float, Vector2, Vector3, Color");
            return 4;
        }
    }
    static TweenValue Pack(float f) { return {{f, 0, 0, 0}}; }
    static TweenValue Pack(Vector2 v) { return {{v.x, v.y, 0, 0}}; }
    static TweenValue Pack(Vector3 v) { return {{v.x, v.y, v.z, 0}}; }
    static TweenValue Pack(Color c) { return {{c.r, c.g, c.b, c.a}}; }
    template <typename T>
    static T Unpack(const TweenValue& v) {
        if constexpr (std::is_same_v<T, float>) {
            return v.v[0];
        } else if constexpr (std::is_same_v<T, Vector2>) {
            return Vector2{v.v[0], v.v[1]};
        } else if constexpr (std::is_same_v<T, Vector3>) {
            return Vector3{v.v[0], v.v[1], v.v[2]};
        } else {
            return Color{v.v[0], v.v[1], v.v[2], v.v[3]};
        }
    }

    Tween Create(TweenRecord::Plugin plugin, int components, InlineFunction<TweenValue()> get,
                 InlineFunction<void(const TweenValue&)> set, TweenValue end,
                 float durationSeconds);
    Tween CreateText(InlineFunction<std::string_view()> get,
                     InlineFunction<void(std::string_view)> set, std::string_view end,
                     float durationSeconds);
    void SetPunch(Tween& t, Vector3 punch, int vibrato, float elasticity);
    void SetJump(Tween& t, float jumpPower, int jumps);

    std::uint32_t Allocate(TweenRecord::Kind kind);
    void Release(std::uint32_t index);
    void MarkKilled(std::uint32_t index);
    void CompleteNow(std::uint32_t index);
    // Puts it at its end and fires its on-complete once, unless a callback killed it on the way.
    void Finish(std::uint32_t index);
    void FlushKilled();

    void MoveTo(std::uint32_t index, float fullSeconds);
    void MoveTweener(TweenRecord& r, float fullSeconds);
    void MoveSequence(std::uint32_t index, float fullSeconds);
    void PlayTimeline(std::uint32_t index, float fromSeconds, float toSeconds, bool includeFrom);
    void RewindTimeline(std::uint32_t index);
    // Before an item is added: a full sequence takes over the room of a free record that has
    // more, when there is one.
    void MakeRoom(detail::TweenRecord& sequence);
    void Apply(TweenRecord& r, float progress);
    void ResetNested(std::uint32_t index);

    [[nodiscard]] bool Touches(const TweenRecord& r, const void* target) const;
    [[nodiscard]] bool TouchesObject(const TweenRecord& r, const GameObject& object) const;

    std::vector<std::unique_ptr<TweenRecord>> _records;
    std::vector<std::uint32_t> _free;
    std::vector<std::uint32_t> _roomy;   // free records whose items outgrew kItemsReserved
    std::vector<std::uint32_t> _active;  // top-level tweens in creation order
    int _busy = 0;                       // >0 while callbacks may run: kills are deferred
    bool _hasKilled = false;
};

}  // namespace engine
