#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "gameplay/level/LevelPlant.h"
#include "presentation/plant/PlantAnimationController.h"

namespace gameplay {
class HitArea;
class ScoreController;
}  // namespace gameplay

namespace presentation {

class PlantDancingAnimationController;
class PlantGrowAnimationController;
class PlantVFXController;

// The plant as the level steps see it: attaches the plant's animation and effects to a level,
// freezes and thaws them with the level, and puts the menu plant back when the level goes.
class PlantController : public engine::Component, public gameplay::LevelPlant {
public:
    explicit PlantController(engine::GameObject& owner) : Component(owner) {}

    void Awake() override;
    void Start() override;

    // Every level start, after the hit area.
    void Initialize(gameplay::HitArea& hitArea,
                    gameplay::ScoreController& scoreController) override;
    // A level won, lost or paused.
    void HandleLevelFinished() override;
    // A level continued (also with a loop) or unpaused.
    void HandleContinueLevel() override;
    void HandleLevelDestroy(gameplay::HitArea& hitArea) override;

    [[nodiscard]] PlantAnimationController& AnimationController() { return *_animationController; }

    PlantGrowAnimationController* _growingController = nullptr;
    PlantDancingAnimationController* _dancingController = nullptr;
    std::unique_ptr<PlantAnimationController> _animationController;
    PlantVFXController* _vfxController = nullptr;

private:
    void InitialSetUpOnce();

    // A level may be set up in the same frame the scene is built, before Start: the menu look
    // must come first all the same, and only once.
    bool _initialSetUpDone = false;
};

}  // namespace presentation
