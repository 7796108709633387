#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/core/Random.h"
#include "presentation/plant/AnimationController.h"

namespace presentation {

// The grown plant: an idle pose, six dances chosen at random ("DanceID" 0 to 5) and a crying
// clip. The clips call back at the end of each dance, around the shower part of the dances
// that have one and at the end of the crying; each of those queues the next random dance.
class PlantDancingAnimationController : public AnimationController {
public:
    explicit PlantDancingAnimationController(engine::GameObject& owner)
        : AnimationController(owner) {}

    // As the base, and the clips' events are wired to the handlers below.
    void Initialize() override;
    // A random dance, then forward at _speed.
    void PlayAnim() override;
    void ActivateIdle(bool active);
    // A random dance is queued, the crying clip triggered.
    void PlayCrying();
    // A random dance, then "DancingRandom" from its start and a rebind.
    void ResetAnim() override;

    void OnDancingFinished();
    void OnShowerStarted();
    void OnShowerFinished();
    void OnCryingFinished();

    engine::Event<> OnShowerAnimStarted;
    engine::Event<> OnShowerAnimFinished;
    engine::Event<> OnCryingStarted;

    static constexpr const char* kIdle = "Idle";
    static constexpr const char* kCry = "Cry";
    static constexpr const char* kDanceId = "DanceID";
    static constexpr const char* kDancingState = "DancingRandom";
    static constexpr std::int32_t kDances = 6;

private:
    void SelectRandomDance();

    // Its own numbers: the plant's dances never shift the game's random sequence.
    engine::Random _random{0xDA9CEu};
};

}  // namespace presentation
