#pragma once

namespace gameplay {

class GameplayControllers;

// Takes a lost level up again with full health: where it stopped (after a loss), or from the
// start one speed step faster (after a win).
class LevelContinuer {
public:
    void ContinueGame(GameplayControllers& controllers) const;
    void ContinueGameWithLoop(GameplayControllers& controllers) const;
};

}  // namespace gameplay
