/*
 * Builds the gameplay scene and puts its plant into one named pose for comparison. Make rejects
 * unknown names, the constructor builds the scene, and BeforeFrame applies the pose once through
 * Hold. Hold is static and works on the plant it is given, so it can also pose a plant in another
 * scene. It switches between the growing and the dancing controller, turning one off before
 * starting the other.
 */
#include "app/PlantPoseSession.h"

#include <array>
#include <string_view>

#include "boot/AnimatorControllerLoader.h"
#include "engine/anim/Animator.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "platform/PosixFileSystem.h"
#include "presentation/fx/PlantVFXController.h"
#include "presentation/plant/PlantController.h"
#include "presentation/plant/PlantDancingAnimationController.h"
#include "presentation/plant/PlantGrowAnimationController.h"

namespace app {

namespace {
// Must list the same names as kPoses, which Make prints for an unknown pose. A name added here
// also needs a branch in Hold, unless it ends in the digit of a dance state.
constexpr std::array<std::string_view, 11> kKnown = {"menu",   "seedling", "half",   "dance0",
                                                     "dance1", "dance2",   "dance3", "dance4",
                                                     "dance5", "crying",   "shower"};
}

std::unique_ptr<PlantPoseSession> PlantPoseSession::Make(engine::Runtime& runtime,
                                                         const std::string& pose,
                                                         const std::string& contentDir,
                                                         platform::Haptics& haptics,
                                                         std::string& error) {
    if (IsPose(pose)) {
        return std::unique_ptr<PlantPoseSession>(
            new PlantPoseSession(runtime, pose, contentDir, haptics));
    }
    error = "unknown plant pose \"" + pose + "\"; try one of: " + kPoses;
    return nullptr;
}

PlantPoseSession::PlantPoseSession(engine::Runtime& runtime, std::string pose,
                                   const std::string& contentDir, platform::Haptics& haptics)
    : _runtime(runtime), _pose(std::move(pose)) {
    platform::PosixFileSystem files;
    const boot::AnimatorControllers controllers =
        boot::AnimatorControllerLoader(files).LoadContent(contentDir);
    boot::GameplaySceneSettings settings;
    settings.animatorControllers = &controllers;
    settings.haptics = &haptics;
    // A still sky: the poses are compared with each other.
    settings.skyBlendSeconds = 3600.0f;
    _scene = boot::BuildGameplayScene(runtime, settings);
}

// After the first frame, when the scene's Start has put the menu plant in place.
void PlantPoseSession::BeforeFrame(float /*dtSeconds*/) {
    // Waits until one frame has been counted, as posing earlier would be undone by the scene's
    // Start. The flag makes this happen once, so the animation is free to run on afterwards.
    if (_runtime.GetTime().FrameCount() >= 1 && !_posed) {
        _posed = true;
        Hold(*_scene.plantController, _pose);
    }
}

bool PlantPoseSession::IsPose(std::string_view pose) {
    for (std::string_view known : kKnown) {
        if (pose == known) {
            return true;
        }
    }
    return false;
}

void PlantPoseSession::Hold(presentation::PlantController& plant, std::string_view pose) {
    presentation::PlantGrowAnimationController& grow = *plant._growingController;
    presentation::PlantDancingAnimationController& dance = *plant._dancingController;
    // "menu" is the state the scene's Start leaves the plant in, so there is nothing to change.
    // Hold can be called without Make's check, so an unknown name leaves the plant alone too.
    if (pose == "menu" || !IsPose(pose)) {
        return;
    }
    if (pose == "seedling" || pose == "half") {
        dance.DeactivateAnim();
        grow.ActivateAnim();
        // Both poses use the growing state: "half" enters it at 0.5, "seedling" at its start.
        grow._animator->Play(presentation::PlantGrowAnimationController::kGrowingState, -1,
                             pose == "half" ? 0.5f : 0.0f);
        // Barely moving: the face is awake on the half-grown plant, asleep on the seedling.
        grow._animator->SetFloat(presentation::AnimationController::kSpeed,
                                 pose == "half" ? 1e-4f : 0.0f);
        return;
    }
    grow.DeactivateAnim();
    dance.ActivateIdle(false);
    dance.PlayAnim();
    if (pose == "crying") {
        dance._animator->Play("Crying", -1, 0.3f);
    } else if (pose == "shower") {
        dance._animator->Play("Dance5", -1, 0.2f);
        // The rain is optional: a plant without the effects component still dances.
        if (auto* vfx = plant.GetComponent<presentation::PlantVFXController>()) {
            vfx->ShowerStarted();
        }
    } else {
        // Just "dance0" to "dance5" get here, so the last character is the state's number:
        // "dance3" plays "Dance3".
        dance._animator->Play(std::string("Dance") + pose.back(), -1, 0.0f);
    }
}

}  // namespace app
