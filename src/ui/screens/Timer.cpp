/*
 * Counts _currentTime down in a per-frame routine held by _routine; StartTimer refills the time
 * first, while ResumeCountdown keeps what is left.
 */
#include "ui/screens/Timer.h"

#include "engine/loop/Runtime.h"

namespace ui {

void Timer::StartTimer() {
    if (!IsActiveAndEnabled()) {
        return;
    }
    _currentTime = _time;
    Run();
}

void Timer::CancelTimer() {
    StopRoutine(_routine);
    _routine = {};
}

void Timer::StopCountdown() {
    CancelTimer();
}

void Timer::ResumeCountdown() {
    Run();
}

bool Timer::IsRunning() const {
    return _routine && GetRuntime().Routines().IsRunning(_routine);
}

void Timer::Run() {
    CancelTimer();
    _routine = StartRoutine(TimerCountDown());
}

engine::Routine Timer::TimerCountDown() {
    while (_currentTime > 0.0f) {
        _currentTime -= GetRuntime().GetTime().DeltaTime();
        OnTimerTimeUpdate.Raise(_currentTime);
        co_await engine::NextFrame{};
    }
    // Cleared before the event, so a handler that restarts the timer keeps its new handle.
    _routine = {};
    OnTimerFinished.Raise();
}

}  // namespace ui
