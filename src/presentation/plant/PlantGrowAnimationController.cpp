/*
 * Reports the end of the growth clip through OnGrowAnimationFinished, which
 * PlantAnimationController uses to bring in the dancing plant, and can put the clip back to its
 * start for the next level.
 */
#include "presentation/plant/PlantGrowAnimationController.h"

#include "engine/anim/Animator.h"

namespace presentation {

void PlantGrowAnimationController::Initialize() {
    AnimationController::Initialize();
    if (_animator != nullptr) {
        _animator->AddEventHandler("OnGrowFinished", this,
                                   &PlantGrowAnimationController::OnGrowFinished);
    }
}

void PlantGrowAnimationController::ResetAnim() {
    if (_animator == nullptr) {
        return;
    }
    _animator->Play(kGrowingState, -1, 0.0f);
    _animator->Rebind();
}

void PlantGrowAnimationController::OnGrowFinished() {
    OnGrowAnimationFinished.Raise();
}

}  // namespace presentation
