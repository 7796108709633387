/*
 * Drives the Timer on the same object and turns its updates into a fill amount and its end into
 * OnCountdownFinished. The four countdown methods and Awake all go through BoundTimer, so
 * whichever runs first makes the lookup and the subscriptions.
 */
#include "ui/screens/EndLevelCountdownController.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "ui/screens/Timer.h"

namespace ui {

void EndLevelCountdownController::Awake() {
    BoundTimer();
}

void EndLevelCountdownController::OnDestroy() {
    // Reads _timer directly: BoundTimer here could search for a timer and subscribe to it during
    // destruction.
    if (_timer != nullptr) {
        _timer->OnTimerFinished.Unsubscribe(this, &EndLevelCountdownController::CountdownFinished);
        _timer->OnTimerTimeUpdate.Unsubscribe(this, &EndLevelCountdownController::UpdateImage);
    }
}

void EndLevelCountdownController::StartCountdown() {
    if (Timer* timer = BoundTimer()) {
        timer->StartTimer();
    }
}

void EndLevelCountdownController::CancelCountdown() {
    if (Timer* timer = BoundTimer()) {
        timer->CancelTimer();
    }
}

void EndLevelCountdownController::StopCountdown() {
    if (Timer* timer = BoundTimer()) {
        timer->StopCountdown();
    }
}

void EndLevelCountdownController::ResumeCountdown() {
    if (Timer* timer = BoundTimer()) {
        timer->ResumeCountdown();
    }
}

void EndLevelCountdownController::UpdateImage(float time) {
    // With 2 seconds left of a 5 second countdown the fill is 0.4; the length is read from the
    // timer on each update.
    if (_fill == nullptr || _timer == nullptr) {
        return;
    }
    // A countdown of no length has nothing left to show.
    _fill->SetFillAmount(_timer->_time > 0.0f ? time / _timer->_time : 0.0f);
}

void EndLevelCountdownController::CountdownFinished() {
    OnCountdownFinished.Raise();
}

Timer* EndLevelCountdownController::BoundTimer() {
    if (_bound) {
        return _timer;
    }
    // Set before the lookup, so a missing timer is searched for and warned about once; later calls
    // return nullptr quietly, and a Timer added afterwards is not picked up.
    _bound = true;
    _timer = GetComponent<Timer>();
    if (_timer == nullptr) {
        engine::Log::WarningFormat(
            "EndLevelCountdownController on '%s' needs a Timer on the same object; the countdown "
            "never runs out. Add one to the results screen's countdown.",
            GetGameObject().Name().c_str());
        return nullptr;
    }
    // Reached once per component, which keeps each handler subscribed a single time; OnDestroy
    // removes the same pair.
    _timer->OnTimerFinished.Subscribe(this, &EndLevelCountdownController::CountdownFinished);
    _timer->OnTimerTimeUpdate.Subscribe(this, &EndLevelCountdownController::UpdateImage);
    return _timer;
}

}  // namespace ui
