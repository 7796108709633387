#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace engine {
class Image;
}

namespace ui {

class Timer;

// The results screen's countdown: a fill picture that drains with the Timer on the same object
// while the player decides whether to continue, and an event when it runs out.
class EndLevelCountdownController : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(EndLevelCountdownController)

    using Component::Component;

    void Awake() override;
    void OnDestroy() override;

    void StartCountdown();
    void CancelCountdown();
    void StopCountdown();
    void ResumeCountdown();
    // Fill = time left over the countdown's length: full at the start, empty at the end.
    void UpdateImage(float time);
    void CountdownFinished();

    engine::Event<> OnCountdownFinished;

    engine::Image* _fill = nullptr;
    Timer* _timer = nullptr;

private:
    // The timer, found and listened to the first time it is needed (the screen may be driven
    // before its object was ever shown); nullptr with a warning when the object has none.
    Timer* BoundTimer();

    bool _bound = false;
};

}  // namespace ui
