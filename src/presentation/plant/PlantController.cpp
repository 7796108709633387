/*
 * Passes a level's start, stop, resume and tear-down on to the animation controller it creates in
 * Awake, and ties the optional effects to the same hit area. Awake must come before the other
 * calls, which use that controller without a check; Start and Initialize may come in either order.
 */
#include "presentation/plant/PlantController.h"

#include "engine/scene/GameObject.h"
#include "presentation/fx/PlantVFXController.h"

namespace presentation {

void PlantController::Awake() {
    // The model pointers are handed over here, so they must be set before Awake; changing the
    // fields later does not reach the controller.
    _animationController =
        std::make_unique<PlantAnimationController>(_growingController, _dancingController);
}

void PlantController::Start() {
    InitialSetUpOnce();
}

void PlantController::InitialSetUpOnce() {
    if (!_initialSetUpDone) {
        _initialSetUpDone = true;
        _animationController->InitialSetUp();
    }
}

void PlantController::Initialize(gameplay::HitArea& hitArea,
                                 gameplay::ScoreController& scoreController) {
    // Run after the next line, the menu look would hide the seedling that the level has just
    // shown.
    InitialSetUpOnce();
    _animationController->InitializeToPlayLevel(hitArea);
    _vfxController = GetComponent<PlantVFXController>();
    if (_vfxController != nullptr) {
        _vfxController->Initialize(*_animationController, hitArea, scoreController);
    }
}

void PlantController::HandleLevelFinished() {
    _animationController->StopAllAnims();
}

void PlantController::HandleContinueLevel() {
    _animationController->ContinueAllAnims();
}

void PlantController::HandleLevelDestroy(gameplay::HitArea& hitArea) {
    _animationController->HandleLevelDestroy(hitArea);
    if (_vfxController != nullptr) {
        _vfxController->DeSubscribe(hitArea);
    }
}

}  // namespace presentation
