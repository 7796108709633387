#pragma once

#include <utility>

#include "engine/core/Event.h"

namespace engine {

// An observation of a Reactive value; released when destroyed or by Release().
using Subscription = ScopedConnection;

// Holds one value and tells its observers synchronously whenever a Set changes it.
// Setting an equal value notifies nobody; a new observer is handed the current value at once.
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
        _value = value;
        _changed.Raise(_value);
    }

    template <typename F>
    [[nodiscard]] Subscription Subscribe(F&& observer) {
        observer(_value);
        return Subscription(_changed.Connect(std::forward<F>(observer)));
    }

    [[nodiscard]] std::size_t ObserverCount() const { return _changed.HandlerCount(); }

private:
    T _value{};
    Event<const T&> _changed;
};

}  // namespace engine
