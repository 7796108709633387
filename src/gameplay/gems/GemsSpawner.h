#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Prefab.h"
#include "gameplay/notes/ObjectPooling.h"

namespace gameplay {

class Gem;
class GemVFXController;
class GemsController;
class NotesSpawner;

// Drops a gem on a free note rail now and then while a level runs, pays a tapped gem into the
// wallet and announces it. At most one gem is out at a time: the next attempt is scheduled only
// when the gem in play is tapped or expires, so the pool of five never runs dry.
class GemsSpawner : public engine::Component {
public:
    explicit GemsSpawner(engine::GameObject& owner) : Component(owner) {}

    void Awake() override;
    // Every level start; does not start spawning.
    void Initialize(GemsController& gameGemsController, NotesSpawner& levelNotesSpawner);
    void StartRandomSpawn();
    // Cancels the scheduled attempt and takes every gem in play off the field at once.
    void StopRandomSpawn();
    [[nodiscard]] float GetRandomTimeToSpawn();
    void SpawnGemUsingNotesRails();
    void GemHit(Gem& gem);
    void GemDestroyedByTime(Gem& gem);
    void ReturnGemToPool(Gem& gem);
    // A point drawn uniformly inside the box; the spawn path does not use it.
    [[nodiscard]] engine::Vector3 RandomPositionInCollider(engine::Vector3 boundsMin,
                                                           engine::Vector3 boundsMax);

    engine::Event<Gem&> OnGemHit;
    engine::Prefab GemPrefab;
    engine::Vector2 _minMaxTimeToSpawn{5.0f, 15.0f};  // seconds
    float _gemLifeTime = 1.0f;                        // seconds
    std::int32_t _gemsPerPool = 5;
    std::optional<ObjectPooling> _pool;
    GemsController* gemsController = nullptr;
    NotesSpawner* notesSpawner = nullptr;
    GemVFXController* _vfxController = nullptr;
    Gem* _gem = nullptr;
    bool _active = false;

private:
    void ScheduleSpawn();
};

}  // namespace gameplay
