/*
 * Keeps a randomly drawn dance number in the animator, so that one is ready whenever a clip ends.
 * Initialize connects the clips' events to the handlers, which draw the next number, pass the
 * event on to subscribers, or both. Without an animator the parameter changes are skipped.
 */
#include "presentation/plant/PlantDancingAnimationController.h"

#include "engine/anim/Animator.h"

namespace presentation {

void PlantDancingAnimationController::Initialize() {
    AnimationController::Initialize();
    if (_animator == nullptr) {
        return;
    }
    using Self = PlantDancingAnimationController;
    _animator->AddEventHandler("OnDancingFinished", this, &Self::OnDancingFinished);
    _animator->AddEventHandler("OnShowerStarted", this, &Self::OnShowerStarted);
    _animator->AddEventHandler("OnShowerFinished", this, &Self::OnShowerFinished);
    _animator->AddEventHandler("OnCryingFinished", this, &Self::OnCryingFinished);
}

void PlantDancingAnimationController::PlayAnim() {
    SelectRandomDance();
    AnimationController::PlayAnim();
}

void PlantDancingAnimationController::SelectRandomDance() {
    if (_animator != nullptr) {
        // The upper bound is excluded, so the draw is 0 to 5. The same dance may come up twice in
        // a row.
        _animator->SetInteger(kDanceId, _random.Range(0, kDances));
    }
}

void PlantDancingAnimationController::ActivateIdle(bool active) {
    if (_animator != nullptr) {
        _animator->SetBool(kIdle, active);
    }
}

void PlantDancingAnimationController::PlayCrying() {
    // The dance to follow is set before the crying is triggered; OnCryingFinished draws again when
    // the clip ends.
    SelectRandomDance();
    if (_animator != nullptr) {
        _animator->SetTrigger(kCry);
    }
    // Raised even without an animator, so subscribers still hear of the failure.
    OnCryingStarted.Raise();
}

void PlantDancingAnimationController::ResetAnim() {
    SelectRandomDance();
    if (_animator == nullptr) {
        return;
    }
    _animator->Play(kDancingState, -1, 0.0f);
    _animator->Rebind();
}

void PlantDancingAnimationController::OnDancingFinished() {
    SelectRandomDance();
}

// Draws no dance, unlike the other clip handlers, because the current one is still playing at this
// point.
void PlantDancingAnimationController::OnShowerStarted() {
    OnShowerAnimStarted.Raise();
}

void PlantDancingAnimationController::OnShowerFinished() {
    SelectRandomDance();
    OnShowerAnimFinished.Raise();
}

void PlantDancingAnimationController::OnCryingFinished() {
    SelectRandomDance();
}

}  // namespace presentation
