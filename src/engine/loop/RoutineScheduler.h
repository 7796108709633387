#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/InlineFunction.h"
#include "engine/loop/Routine.h"

namespace engine {

class Component;

// Runs routines and delayed calls for every component of one runtime, in game time.
// Work added while a step runs waits for the next step; stopping is safe from anywhere,
// including from inside the routine being stopped.
class RoutineScheduler {
public:
    // Reserves room for a scene's routines and delayed calls, so that scheduling during play
    // does not reach the heap.
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component& owner);
    [[nodiscard]] bool IsRunning(RoutineHandle handle) const;
    [[nodiscard]] std::size_t RunningCount() const;

    InvokeHandle Invoke(Component& owner, InlineFunction<void()> fn, float delaySeconds,
                        float repeatSeconds);
    void CancelInvoke(InvokeHandle handle);
    void CancelInvokes(const Component& owner);
    [[nodiscard]] bool IsInvoking(const Component& owner) const;

    // The frame loop's two routine points.
    void SetClock(double nowSeconds, std::int64_t frame) {
        _nowSeconds = nowSeconds;
        _frame = frame;
    }
    void ResumeTimed();  // next-frame, seconds and until waits; then due delayed calls
    void ResumeEndOfFrame();

    [[nodiscard]] double Now() const { return _nowSeconds; }
    [[nodiscard]] std::int64_t Frame() const { return _frame; }

private:
    struct Entry {
        Routine::Handle handle;
        const Component* owner = nullptr;
        std::uint64_t id = 0;
        bool stopRequested = false;
    };
    struct DelayedCall {
        InlineFunction<void()> fn;
        const Component* owner = nullptr;
        std::uint64_t id = 0;
        double dueSeconds = 0.0;
        float repeatSeconds = 0.0f;
        bool cancelled = false;
    };

    // Resumes one routine; false when it finished or was stopped (the entry is then dead).
    bool Resume(Entry& entry);
    void Compact();
    [[nodiscard]] bool Ready(const Entry& entry, bool endOfFrame) const;

    std::vector<Entry> _entries;
    std::vector<DelayedCall> _calls;
    std::vector<DelayedCall> _newCalls;
    std::uint64_t _nextId = 0;
    std::uint64_t _runningId = 0;
    double _nowSeconds = 0.0;
    std::int64_t _frame = 0;
    int _stepDepth = 0;
};

}  // namespace engine
