#pragma once

namespace gameplay {

class HitArea;
class ScoreController;

// What the level steps ask of the plant, so the game manager holds the plant's controller
// without the rules depending on its animations. The plant's controller implements it.
class LevelPlant {
public:
    virtual ~LevelPlant() = default;

    // Every level set-up, after the hit area.
    virtual void Initialize(HitArea& hitArea, ScoreController& scoreController) = 0;
    // A loss and a pause.
    virtual void HandleLevelFinished() = 0;
    // A continue (also with a loop) and an unpause.
    virtual void HandleContinueLevel() = 0;
    virtual void HandleLevelDestroy(HitArea& hitArea) = 0;

protected:
    LevelPlant() = default;
    LevelPlant(const LevelPlant&) = default;
    LevelPlant& operator=(const LevelPlant&) = default;
};

}  // namespace gameplay
