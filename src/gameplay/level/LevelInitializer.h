#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/Prefab.h"

namespace data {
class SongData;
}
namespace engine {
class GameObject;
}

namespace gameplay {

class GameplayControllers;
class GemsController;
class GemsSpawner;
class HitArea;
class LevelPlant;
class NotesController;
struct Difficult;
struct HitAreaInfo;
struct Song;

// Makes the controller bag once, sets every level up in the order its pieces rely on (the notes
// controller asks the hit area, already placed, where notes arrive) and starts it.
class LevelInitializer {
public:
    explicit LevelInitializer(engine::Prefab playableSongPrefab);

    [[nodiscard]] std::unique_ptr<GameplayControllers> CreateGampleayControllers(
        NotesController& notesController, LevelPlant* plantController, HitArea& hitArea,
        GemsSpawner& gemsSpawner) const;
    // A fresh copy of the song template under parent, stopped at 0, and every controller wired
    // to it. False (and nothing set up) when the template makes no playable song.
    [[nodiscard]] bool InitializeGame(const HitAreaInfo& hitAreaInfo,
                                      GameplayControllers& controllers, const Song& currentSong,
                                      const data::SongData& songData, const Difficult& difficult,
                                      engine::GameObject& parent,
                                      GemsController& gemsController) const;
    void StartGame(GameplayControllers& controllers) const;

    // Look-ahead at this difficulty: notes cross the screen faster at a higher speed.
    [[nodiscard]] static float GetSecondsFromDifficulty(float normalSeconds,
                                                        const Difficult& difficult);

    engine::Prefab PlayableSongPrefab;
    const float _secondsToArriveHitArea = 2.0f;  // at speed multiplier 1
    const std::int32_t _maxHP = 100;
};

}  // namespace gameplay
