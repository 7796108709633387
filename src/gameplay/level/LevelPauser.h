#pragma once

namespace gameplay {

class GameplayControllers;

// Holds a level still and lets it go on: a pause stops the song, the plant and the gems like a
// loss, but the notes only freeze where they are.
class LevelPauser {
public:
    void PauseGame(GameplayControllers& controllers) const;
    void UnPauseGame(GameplayControllers& controllers) const;
};

}  // namespace gameplay
