#pragma once

namespace gameplay {

class GameplayControllers;

// The tutorial at the first start: one note falls on a silent song and no health is lost
// until it is hit.
class LevelTutorialController {
public:
    void StartTutorial(GameplayControllers& controllers) const;
    void EndTutorial(GameplayControllers& controllers) const;
};

}  // namespace gameplay
