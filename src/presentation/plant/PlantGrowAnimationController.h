#pragma once

#include "engine/core/Event.h"
#include "presentation/plant/AnimationController.h"

namespace presentation {

// The growth model: seed to flower in one "Growing" state whose clip ends with the event that
// calls OnGrowFinished. Played forward on hits and backwards for a moment on failures.
class PlantGrowAnimationController : public AnimationController {
public:
    explicit PlantGrowAnimationController(engine::GameObject& owner) : AnimationController(owner) {}

    // As the base, and the clip's end event is wired to OnGrowFinished.
    void Initialize() override;
    // "Growing" from its start, then the animator rebinds to the model.
    void ResetAnim() override;
    // Called by the event at the end of the growth clip.
    void OnGrowFinished();

    engine::Event<> OnGrowAnimationFinished;

    static constexpr const char* kGrowingState = "Growing";
};

}  // namespace presentation
