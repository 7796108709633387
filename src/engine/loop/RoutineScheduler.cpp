/*
 * Keeps started coroutines and delayed calls in lists and runs those that are due at two points of
 * the frame. SetClock has to come first, as waits and due times are measured against its time and
 * frame number. Stopping or cancelling only empties or flags an element; Compact removes it at the
 * end of a step, so indices stay valid while the lists are walked. Routines and calls draw their
 * ids from one counter that starts at 1, so a handle of 0 matches nothing.
 */
#include "engine/loop/RoutineScheduler.h"

#include <algorithm>

namespace engine {

namespace {
constexpr std::size_t kReservedRoutines = 64;
constexpr std::size_t kReservedCalls = 64;
}  // namespace

RoutineScheduler::RoutineScheduler() {
    _entries.reserve(kReservedRoutines);
    _calls.reserve(kReservedCalls);
    _newCalls.reserve(kReservedCalls);
}

RoutineScheduler::~RoutineScheduler() {
    // Start took these frames out of their Routine objects, so unfinished ones have to be
    // destroyed here.
    for (Entry& e : _entries) {
        if (e.handle) {
            e.handle.destroy();
        }
    }
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) {
        return {};
    }
    // Set before the first resume, because the awaiters read the clock and frame through this
    // pointer.
    handle.promise().scheduler = this;
    const std::uint64_t id = ++_nextId;
    _entries.push_back({handle, &owner, id, false});
    // The first step runs inside the starting call.
    std::size_t index = _entries.size() - 1;
    // A routine that ends within its first step gets an empty handle; its dead entry stays until
    // Compact.
    if (!Resume(_entries[index])) {
        return {};
    }
    return {id};
}

bool RoutineScheduler::Resume(Entry& entry) {
    Routine::Handle handle = entry.handle;
    const std::uint64_t id = entry.id;
    // Start can be called from inside a routine, so resumes nest; the outer id is put back once
    // the inner routine suspends or ends.
    const std::uint64_t outer = _runningId;
    _runningId = id;
    handle.promise().wait = RoutineWait::None;
    handle.resume();  // may start or stop routines: `entry` may move, so look it up again
    _runningId = outer;
    auto it =
        std::find_if(_entries.begin(), _entries.end(), [id](const Entry& e) { return e.id == id; });
    if (it == _entries.end()) {
        return false;
    }
    // Control is back, so the coroutine is suspended and may be destroyed. A routine that stopped
    // itself ends here, at its first suspension after the Stop.
    if (it->stopRequested || handle.done()) {
        handle.destroy();
        it->handle = {};
        return false;
    }
    return true;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (Entry& e : _entries) {
        if (e.id == handle.id && e.handle) {
            // A coroutine may be destroyed only while suspended, so the one now executing is just
            // flagged and Resume finishes the job.
            if (e.id == _runningId) {
                e.stopRequested = true;  // destroyed when it next suspends
            } else {
                e.handle.destroy();
                e.handle = {};
            }
            return;
        }
    }
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (Entry& e : _entries) {
        if (e.owner == &owner && e.handle) {
            Stop({e.id});
        }
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) {
        return e.id == handle.id && e.handle && !e.stopRequested;
    });
}

std::size_t RoutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(_entries.begin(), _entries.end(),
                      [](const Entry& e) { return e.handle && !e.stopRequested; }));
}

bool RoutineScheduler::Ready(const Entry& entry, bool endOfFrame) const {
    if (!entry.handle || entry.stopRequested) {
        return false;
    }
    auto& p = entry.handle.promise();
    // No frame check here: a routine that awaits EndOfFrame during Update resumes in the same
    // frame.
    if (endOfFrame) {
        return p.wait == RoutineWait::EndOfFrame;
    }
    if (p.suspendedFrame >= _frame) {
        return false;  // suspended during this frame: its wait starts counting next frame
    }
    switch (p.wait) {
        case RoutineWait::NextFrame:
            return true;
        case RoutineWait::Seconds:
            return _nowSeconds >= p.wakeTimeSeconds;
        case RoutineWait::Until:
            // Evaluated once per timed step, and not before the frame after the one in which the
            // wait began.
            return p.until();
        case RoutineWait::None:
        case RoutineWait::EndOfFrame:
            return false;
    }
    return false;
}

void RoutineScheduler::ResumeTimed() {
    // Routines started during the walk land beyond this count; they have already run their first
    // step.
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Ready(_entries[i], false)) {
            Resume(_entries[i]);
        }
    }

    for (std::size_t i = 0; i < _calls.size(); ++i) {
        DelayedCall& call = _calls[i];
        if (call.cancelled || _nowSeconds < call.dueSeconds) {
            continue;
        }
        // Updated before the call runs, so a one-shot no longer counts as invoking inside its own
        // callable. Repeats advance from the due time, not from now: due at 1.0 with repeat 0.5
        // and run at 2.2, the next is due at 1.5 and runs in the next timed step, catching up one
        // call per step.
        if (call.repeatSeconds > 0.0f) {
            call.dueSeconds += call.repeatSeconds;
        } else {
            call.cancelled = true;
        }
        // New calls go to _newCalls, so `_calls` does not move under the running callable.
        _calls[i].fn();
    }
    Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Ready(_entries[i], true)) {
            Resume(_entries[i]);
        }
    }
    Compact();
}

void RoutineScheduler::Compact() {
    std::erase_if(_entries, [](const Entry& e) { return !e.handle; });
    std::erase_if(_calls, [](const DelayedCall& c) { return c.cancelled; });
    // Merged only now, so even a call with zero delay waits for a later timed step. One cancelled
    // while still new moves over with its flag set and is skipped, then erased by the next
    // Compact.
    for (DelayedCall& c : _newCalls) {
        _calls.push_back(std::move(c));
    }
    _newCalls.clear();
}

InvokeHandle RoutineScheduler::Invoke(Component& owner, InlineFunction<void()> fn,
                                      float delaySeconds, float repeatSeconds) {
    DelayedCall call;
    call.fn = std::move(fn);
    call.owner = &owner;
    call.id = ++_nextId;
    call.dueSeconds = _nowSeconds + delaySeconds;
    call.repeatSeconds = repeatSeconds;
    _newCalls.push_back(std::move(call));
    return {_nextId};
}

void RoutineScheduler::CancelInvoke(InvokeHandle handle) {
    // Both lists are searched, as a call may be cancelled before Compact has merged it.
    for (auto* list : {&_calls, &_newCalls}) {
        for (DelayedCall& c : *list) {
            if (c.id == handle.id) {
                c.cancelled = true;
            }
        }
    }
}

void RoutineScheduler::CancelInvokes(const Component& owner) {
    for (auto* list : {&_calls, &_newCalls}) {
        for (DelayedCall& c : *list) {
            if (c.owner == &owner) {
                c.cancelled = true;
            }
        }
    }
}

bool RoutineScheduler::IsInvoking(const Component& owner) const {
    for (const auto* list : {&_calls, &_newCalls}) {
        for (const DelayedCall& c : *list) {
            if (c.owner == &owner && !c.cancelled) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace engine
