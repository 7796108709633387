#pragma once

#include "engine/core/Event.h"
#include "engine/loop/Routine.h"
#include "engine/scene/Component.h"

namespace ui {

// A countdown clock any screen element can put on its object: once started it takes one step
// per frame, reporting the time left after each, and reports the finish on the frame after the
// step that used the time up. It works only while its object is active: hiding the object ends
// the count, and the time left stays for a resume.
class Timer : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(Timer)

    using Component::Component;

    // A fresh countdown of _time seconds; its first step runs inside the call.
    void StartTimer();
    // Stops the count; the time left stays in _currentTime. Raises nothing.
    void CancelTimer();
    // The same as CancelTimer, for a pause that is resumed later.
    void StopCountdown();
    // Goes on from the time left (a finished timer finishes again at once).
    void ResumeCountdown();
    [[nodiscard]] bool IsRunning() const;

    engine::Event<float> OnTimerTimeUpdate;  // seconds left after the step; may end below 0
    engine::Event<> OnTimerFinished;

    float _time = 2.0f;  // seconds
    float _currentTime = 0.0f;

private:
    engine::Routine TimerCountDown();
    // One count at a time: a start or resume while counting takes over from the running one.
    void Run();

    engine::RoutineHandle _routine;
};

}  // namespace ui
