#pragma once

#include <type_traits>
#include <utility>

#include "engine/core/Event.h"

namespace engine {

// An observation of a Reactive value; released when destroyed or by Release().
using Subscription = ScopedConnection;

// Holds one value and tells its observers synchronously whenever a Set changes it.
// Setting an equal value notifies nobody. Observing is const, so a const Reactive is the face
// to hand to code that may watch but not set. An observer takes (value) or (oldValue, newValue);
// a new observer is called at once with the current value, as both old and new.
template <typename T>
class Reactive {
public:
    Reactive() = default;
    explicit Reactive(T initial) : _value(std::move(initial)) {}
    Reactive(const Reactive&) = delete;
    Reactive& operator=(const Reactive&) = delete;

    [[nodiscard]] const T& Value() const { return _value; }

    void Set(const T& value) {
        if (value == _value) {
            return;
        }
        const T old = std::exchange(_value, value);
        _changed.Raise(old, _value);
    }

    template <typename F>
    [[nodiscard]] Subscription Subscribe(F&& observer) const {
        if constexpr (std::is_invocable_v<F&, const T&, const T&>) {
            observer(_value, _value);
            return Subscription(_changed.Connect(std::forward<F>(observer)));
        } else {
            static_assert(std::is_invocable_v<F&, const T&>,
                          "an observer takes (const T& value) or (const T& old, const T& new)");
            observer(_value);
            return Subscription(_changed.Connect(
                [f = std::forward<F>(observer)](const T&, const T& value) mutable { f(value); }));
        }
    }

    [[nodiscard]] std::size_t ObserverCount() const { return _changed.HandlerCount(); }

private:
    T _value{};
    Event<const T&, const T&> _changed;
};

}  // namespace engine
