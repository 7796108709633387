#pragma once

namespace gameplay {

class GameplayControllers;

// Ends a lost level: no note falls or stays, the song and the plant stop, the band forgets what
// is inside it, and no gem drops.
class LevelFinisher {
public:
    void FinishGame(GameplayControllers& controllers) const;
};

}  // namespace gameplay
