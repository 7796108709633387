#pragma once

#include <cstdint>

namespace data {
class SongData;
}
namespace gameplay {
class GameManager;
class GemsController;
struct Difficult;
struct HitAreaInfo;
struct Song;
}  // namespace gameplay
namespace ui {
class InitialCountDown;
}

namespace boot {

namespace prefabs {
struct GameplayScreen;
}

// The screen coordinator's part of one level, for the front ends that play a single song
// (quick play, sprout-sim) until the coordinator exists: the set-up in its order (the gameplay
// screen listens to the hit area before the level's controllers do, and gives the band), the
// start countdown, pause, resume and give-up from the screen, and the band's move at every loop
// of the song as the marker slides.
class LevelScreenFlow {
public:
    // The countdown may be nullptr: the level then starts at once.
    LevelScreenFlow(gameplay::GameManager& gameManager, prefabs::GameplayScreen& screen,
                    ui::InitialCountDown* countdown);
    ~LevelScreenFlow();
    LevelScreenFlow(const LevelScreenFlow&) = delete;
    LevelScreenFlow& operator=(const LevelScreenFlow&) = delete;

    // Sets the level up and starts it: after the countdown, or now without one.
    void StartLevel(const gameplay::Song& song, data::SongData& songData,
                    const gameplay::Difficult& difficult, gameplay::GemsController& wallet);
    // Tears the level down: the screen first, then the game manager.
    void DestroyLevel();

    [[nodiscard]] bool Counting() const;
    // Moves of the band the marker finished, since this flow was made.
    [[nodiscard]] std::int32_t BandMoves() const { return _bandMoves; }

private:
    void CountdownFinished(const gameplay::Difficult* difficult, const gameplay::Song* song,
                           data::SongData* songData);
    void Begin();
    void MoveHitArea();
    void HitAreaMoved(const gameplay::HitAreaInfo& hitAreaInfo);
    void PauseGame();
    void UnPauseGame();
    void ForceLoose();

    gameplay::GameManager& _gameManager;
    prefabs::GameplayScreen& _screen;
    ui::InitialCountDown* _countdown;
    std::int32_t _bandMoves = 0;
    bool _waitingForCount = false;
};

}  // namespace boot
