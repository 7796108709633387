#pragma once

#include "engine/core/Event.h"

namespace gameplay {
class HitArea;
class SongNote;
struct HitInfo;
}  // namespace gameplay

namespace presentation {

class PlantDancingAnimationController;
class PlantGrowAnimationController;

// Decides which of the two plant models is shown and what it does as the hit area judges notes:
// the seedling grows on hits and shrinks back for a second on each failure; once grown the
// dancing plant takes over and cries at each failure. Owned by the plant controller; the models
// belong to the scene.
class PlantAnimationController {
public:
    PlantAnimationController(PlantGrowAnimationController* growingController,
                             PlantDancingAnimationController* dancingController);
    ~PlantAnimationController();
    PlantAnimationController(const PlantAnimationController&) = delete;
    PlantAnimationController& operator=(const PlantAnimationController&) = delete;

    // The menu look: the dancing plant idles, the seedling is hidden.
    void InitialSetUp();
    void InitializeToPlayLevel(gameplay::HitArea& hitArea);
    void HandleNoteHit(const gameplay::HitInfo& hitInfo);
    // Failed hits and misses alike.
    void HandleNoteMiss(gameplay::SongNote& note);
    void HandleGrowFinished();
    void HandleLevelFinished();
    void StopAllAnims();
    void HandleContinueLevel();
    // Both models play on, shown or not: a seedling that never had a hit starts growing.
    void ContinueAllAnims();
    void HandleLevelDestroy(gameplay::HitArea& hitArea);
    void ResetAllAnims();
    void DeSubscribe(gameplay::HitArea& hitArea);

    [[nodiscard]] PlantGrowAnimationController* GrowingController() const {
        return _growingController;
    }
    [[nodiscard]] PlantDancingAnimationController* DancingController() const {
        return _dancingController;
    }

    engine::Event<> OnGrowFinished;

    PlantGrowAnimationController* _growingController;
    PlantDancingAnimationController* _dancingController;

    // How long a failure plays the growth backwards, in seconds of frame time.
    static constexpr float kBackwardsSeconds = 1.0f;
};

}  // namespace presentation
