/*
 * Moves the plant from growing to dancing as notes are judged. Hit area events reach HandleNoteHit
 * and HandleNoteMiss, which use the seedling's active state to tell which phase the plant is in,
 * and the end of the growth clip switches the phase in HandleGrowFinished. InitializeToPlayLevel
 * and HandleLevelDestroy form a pair around a level: what the first subscribes, the second
 * removes. Either model may be null, and its steps are then skipped.
 */
#include "presentation/plant/PlantAnimationController.h"

#include "engine/core/Log.h"
#include "gameplay/judging/HitArea.h"
#include "presentation/plant/PlantDancingAnimationController.h"
#include "presentation/plant/PlantGrowAnimationController.h"

namespace presentation {

PlantAnimationController::PlantAnimationController(
    PlantGrowAnimationController* growingController,
    PlantDancingAnimationController* dancingController)
    : _growingController(growingController), _dancingController(dancingController) {}

PlantAnimationController::~PlantAnimationController() = default;

void PlantAnimationController::InitialSetUp() {
    if (_dancingController != nullptr) {
        // PlayAnim draws a dance as well as setting the speed, so one is already chosen when the
        // idle flag is cleared later.
        _dancingController->PlayAnim();
        _dancingController->ActivateIdle(true);
    }
    if (_growingController != nullptr) {
        _growingController->DeactivateAnim();
    }
}

void PlantAnimationController::InitializeToPlayLevel(gameplay::HitArea& hitArea) {
    using Self = PlantAnimationController;
    // A failed hit and a missed note lead to the same handler. DeSubscribe has to mirror this
    // list.
    hitArea.OnNoteMissed.Subscribe(this, &Self::HandleNoteMiss);
    hitArea.OnNoteHit.Subscribe(this, &Self::HandleNoteHit);
    hitArea.OnNoteFailedHit.Subscribe(this, &Self::HandleNoteMiss);
    if (_growingController != nullptr) {
        _growingController->OnGrowAnimationFinished.Subscribe(this, &Self::HandleGrowFinished);
        // The seedling is shown but held still until the first hit. A failure before that changes
        // nothing, because playing backwards is ignored while the animation is stopped.
        _growingController->ActivateAnim();
        _growingController->StopAnim();
    }
    if (_dancingController != nullptr) {
        // The idle flag is cleared ahead of time, so it is already off when HandleGrowFinished
        // shows this model.
        _dancingController->ActivateIdle(false);
        _dancingController->DeactivateAnim();
    }
}

void PlantAnimationController::HandleNoteHit(const gameplay::HitInfo& /*hitInfo*/) {
    // After the growth the seedling is hidden, so later hits have no effect here.
    if (_growingController != nullptr && _growingController->IsActive()) {
        _growingController->PlayAnim();
    }
}

void PlantAnimationController::HandleNoteMiss(gameplay::SongNote& /*note*/) {
    // A visible seedling means the plant is still growing and loses some growth; otherwise the
    // failure goes to the dancing plant.
    if (_growingController != nullptr && _growingController->IsActive()) {
        _growingController->PlayBackwardsFromCurrentTime(kBackwardsSeconds);
    } else if (_dancingController != nullptr) {
        _dancingController->PlayCrying();
    }
}

// The models are swapped before OnGrowFinished is raised, so its subscribers already find the
// dancing plant in place and the seedling inactive.
void PlantAnimationController::HandleGrowFinished() {
    if (_growingController != nullptr) {
        _growingController->DeactivateAnim();
    }
    if (_dancingController != nullptr) {
        _dancingController->ActivateAnim();
        _dancingController->PlayAnim();
    }
    OnGrowFinished.Raise();
    engine::Log::Info("Grow finished!");
}

void PlantAnimationController::HandleLevelFinished() {
    StopAllAnims();
}

// Stops the models without changing which one is shown, so ContinueAllAnims picks up in the same
// phase.
void PlantAnimationController::StopAllAnims() {
    if (_growingController != nullptr) {
        _growingController->StopAnim();
    }
    if (_dancingController != nullptr) {
        _dancingController->StopAnim();
    }
}

void PlantAnimationController::HandleContinueLevel() {
    ContinueAllAnims();
}

void PlantAnimationController::ContinueAllAnims() {
    if (_growingController != nullptr) {
        _growingController->PlayAnim();
    }
    if (_dancingController != nullptr) {
        // This also draws a new dance, so a resumed plant need not go on with the one it was
        // queued for.
        _dancingController->PlayAnim();
    }
}

// Unsubscribing comes first so that no further judgement moves the models. The reset has to come
// before the seedling is hidden, because ResetAllAnims passes over inactive models.
void PlantAnimationController::HandleLevelDestroy(gameplay::HitArea& hitArea) {
    DeSubscribe(hitArea);
    ResetAllAnims();
    StopAllAnims();
    if (_growingController != nullptr) {
        _growingController->DeactivateAnim();
    }
    if (_dancingController != nullptr) {
        _dancingController->ActivateAnim();
        _dancingController->ActivateIdle(true);
    }
}

void PlantAnimationController::ResetAllAnims() {
    if (_growingController != nullptr && _growingController->IsActive()) {
        _growingController->ResetAnim();
    }
    if (_dancingController != nullptr && _dancingController->IsActive()) {
        _dancingController->ResetAnim();
    }
}

// Each event must be paired with the same handler as in InitializeToPlayLevel, or the subscription
// stays behind after the level.
void PlantAnimationController::DeSubscribe(gameplay::HitArea& hitArea) {
    using Self = PlantAnimationController;
    hitArea.OnNoteMissed.Unsubscribe(this, &Self::HandleNoteMiss);
    hitArea.OnNoteHit.Unsubscribe(this, &Self::HandleNoteHit);
    hitArea.OnNoteFailedHit.Unsubscribe(this, &Self::HandleNoteMiss);
    if (_growingController != nullptr) {
        _growingController->OnGrowAnimationFinished.Unsubscribe(this, &Self::HandleGrowFinished);
    }
}

}  // namespace presentation
