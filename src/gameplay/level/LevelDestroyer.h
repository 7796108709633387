#pragma once

namespace gameplay {

class GameplayControllers;

// Tears a level down so the next one starts clean: the song object goes, and every subscription
// made at the set-up is removed.
class LevelDestroyer {
public:
    void DestroyLevel(GameplayControllers& controllers) const;
};

}  // namespace gameplay
