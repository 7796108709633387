#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/InlineFunction.h"

namespace engine {

class RoutineScheduler;

// What a suspended routine is waiting for.
enum class RoutineWait { None, NextFrame, Seconds, EndOfFrame, Until };

// A timed routine written as a C++20 coroutine:
//   engine::Routine Blink() { while (true) { co_await engine::WaitSeconds{0.5f}; ... } }
// Started with Component::StartRoutine, which runs the first step at once. Coroutine frames come
// from a recycling pool, so starting routines during play does not reach the heap after warm-up.
class Routine {
public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        double wakeTimeSeconds = 0.0;
        std::int64_t suspendedFrame = 0;
        InlineFunction<bool()> until;
        RoutineScheduler* scheduler = nullptr;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Hands the coroutine over to the scheduler.
    [[nodiscard]] Handle Release() { return std::exchange(_handle, {}); }
    [[nodiscard]] bool Valid() const { return static_cast<bool>(_handle); }

private:
    void Reset() {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }
    Handle _handle;
};

// Identifies one started routine or delayed call; 0 means none.
struct RoutineHandle {
    std::uint64_t id = 0;
    [[nodiscard]] explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};
struct InvokeHandle {
    std::uint64_t id = 0;
    [[nodiscard]] explicit operator bool() const { return id != 0; }
    bool operator==(const InvokeHandle&) const = default;
};

namespace detail {
double SchedulerNow(const RoutineScheduler* scheduler);
std::int64_t SchedulerFrame(const RoutineScheduler* scheduler);
}  // namespace detail

// Resume in the next frame's routine step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = RoutineWait::NextFrame;
        p.suspendedFrame = detail::SchedulerFrame(p.scheduler);
    }
    void await_resume() const noexcept {}
};

// Resume in the first routine step of a later frame at which this much game time has passed.
struct WaitSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = RoutineWait::Seconds;
        p.suspendedFrame = detail::SchedulerFrame(p.scheduler);
        p.wakeTimeSeconds = detail::SchedulerNow(p.scheduler) + seconds;
    }
    void await_resume() const noexcept {}
};

// Resume after this frame has been rendered (the same frame when awaited before that point).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = RoutineWait::EndOfFrame;
        p.suspendedFrame = detail::SchedulerFrame(p.scheduler);
    }
    void await_resume() const noexcept {}
};

// Resume in the first routine step of a later frame at which the predicate holds.
struct WaitUntil {
    InlineFunction<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) noexcept {
        auto& p = h.promise();
        p.wait = RoutineWait::Until;
        p.suspendedFrame = detail::SchedulerFrame(p.scheduler);
        p.until = std::move(predicate);
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
