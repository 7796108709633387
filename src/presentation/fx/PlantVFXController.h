#pragma once

#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Reactive.h"
#include "engine/scene/Component.h"

namespace engine {
class ParticleEffect;
}
namespace gameplay {
class HitArea;
class ScoreController;
class SongNote;
struct HitInfo;
}  // namespace gameplay

namespace presentation {

class PlantAnimationController;

// The plant's own effects: sparkles now and then on hits while it dances, a puff at each
// failure, a bloom when it has grown, the shower while a shower dance runs and a flourish at
// every tenth combo step. Changes no game state; attached to a level by the plant controller.
class PlantVFXController : public engine::Component {
public:
    explicit PlantVFXController(engine::GameObject& owner) : Component(owner) {}

    void Initialize(PlantAnimationController& animationController, gameplay::HitArea& hitArea,
                    gameplay::ScoreController& scoreController);
    void DeSubscribe(gameplay::HitArea& hitArea);
    void HandleLevelDesroy(gameplay::HitArea& hitArea) { DeSubscribe(hitArea); }

    void HandleNoteHit(const gameplay::HitInfo& hitInfo);
    void HandleNoteHitFailed(gameplay::SongNote& note);
    void HandleNoteMissed(gameplay::SongNote& note);
    void StopRewardingVFXs();
    // The plant starts crying.
    void StopEverything();
    void ComoUpdate(float combo);
    void GrowFinished();
    void ShowerStarted();
    void ShowerFinished();
    static void ActiveListOfVFX(const std::vector<engine::ParticleEffect*>& vfxs, bool active);
    static void ActiveVFX(engine::ParticleEffect* vfx, bool active);

    engine::ParticleEffect* _dancingVFX = nullptr;
    float _dancingVFXRate = 0.05f;  // chance per hit
    engine::ParticleEffect* _growFinishedVFX = nullptr;
    engine::ParticleEffect* _failVFX = nullptr;
    std::vector<engine::ParticleEffect*> _showerVFXs;
    std::vector<engine::ParticleEffect*> _niceComboVFXs;
    PlantAnimationController* _animationController = nullptr;
    gameplay::ScoreController* _scoreController = nullptr;

private:
    engine::Subscription _comboObservation;
    // Its own numbers: the plant's looks never shift the game's random sequence.
    engine::Random _random{0xF10E5u};
};

}  // namespace presentation
