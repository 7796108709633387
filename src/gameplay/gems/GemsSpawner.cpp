/*
 * Keeps gems dropping on a random timer. An attempt either puts a pooled gem on a free rail and
 * subscribes to its two ending events, or schedules another attempt. A tap or an expiry returns
 * the gem and schedules the next one, so the chain runs until StopRandomSpawn breaks it. Awake
 * must have built the pool and Initialize supplied the notes spawner before an attempt is due,
 * since without them it ends and schedules nothing.
 */
#include "gameplay/gems/GemsSpawner.h"

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "gameplay/gems/Gem.h"
#include "gameplay/gems/GemVFXController.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/notes/NotesSpawner.h"

namespace gameplay {

void GemsSpawner::Awake() {
    _pool.emplace(GemPrefab, _gemsPerPool, GetGameObject());
    _pool->Spawn();
    _vfxController = GetComponent<GemVFXController>();
}

void GemsSpawner::Initialize(GemsController& gameGemsController, NotesSpawner& levelNotesSpawner) {
    gemsController = &gameGemsController;
    notesSpawner = &levelNotesSpawner;
    _active = false;
}

void GemsSpawner::StartRandomSpawn() {
    _active = true;
    ScheduleSpawn();
}

void GemsSpawner::StopRandomSpawn() {
    CancelInvoke();
    if (_pool) {
        for (engine::GameObject* object : _pool->_Objects) {
            if (object->ActiveSelf()) {
                if (auto* gem = object->GetComponent<Gem>()) {
                    // Returned directly, without Hit or DestroyItself: neither event is raised, so
                    // no reward is paid and no new attempt follows the cancelled one.
                    ReturnGemToPool(*gem);
                }
            }
        }
    }
    _active = false;
}

float GemsSpawner::GetRandomTimeToSpawn() {
    return GetRuntime().GetRandom().Range(_minMaxTimeToSpawn.x, _minMaxTimeToSpawn.y);
}

void GemsSpawner::ScheduleSpawn() {
    Invoke([this] { SpawnGemUsingNotesRails(); }, GetRandomTimeToSpawn());
}

void GemsSpawner::SpawnGemUsingNotesRails() {
    if (notesSpawner == nullptr || !_pool) {
        return;
    }
    const RailAvaiableInfo rail = notesSpawner->GetRailAvaiable();
    if (!rail._isAvaiable) {
        ScheduleSpawn();
        return;
    }
    engine::GameObject* object = _pool->GetObject();
    Gem* gem = object != nullptr ? object->GetComponent<Gem>() : nullptr;
    if (gem == nullptr) {
        ScheduleSpawn();  // cannot happen with one gem out at a time; keep trying all the same
        return;
    }
    _gem = gem;
    gem->Initialize(_gemLifeTime, notesSpawner->GetAverageSpeed(), rail._rail);
    gem->GetTransform().SetPosition(notesSpawner->GetSpawnPosForRail(rail._rail));
    // Paired with the unsubscribing in ReturnGemToPool, because the same pooled gem can be dropped
    // again.
    gem->OnDestroyedByTime.Subscribe(this, &GemsSpawner::GemDestroyedByTime);
    gem->OnHit.Subscribe(this, &GemsSpawner::GemHit);
}

void GemsSpawner::GemHit(Gem& gem) {
    // Scheduled before OnGemHit is raised, so a listener that calls StopRandomSpawn cancels this
    // attempt too.
    ScheduleSpawn();
    ReturnGemToPool(gem);
    if (gemsController != nullptr) {
        // The gem is already back in the pool here; its reward and position are read on the
        // understanding that ReturnObject leaves them alone.
        gemsController->AddGems(gem._reward);
    }
    if (_vfxController != nullptr) {
        _vfxController->PlayHitVFX(gem.GetTransform().Position());
    }
    OnGemHit.Raise(gem);
}

void GemsSpawner::GemDestroyedByTime(Gem& gem) {
    ReturnGemToPool(gem);
    ScheduleSpawn();
}

void GemsSpawner::ReturnGemToPool(Gem& gem) {
    _pool->ReturnObject(gem.GetGameObject());
    gem.OnDestroyedByTime.Unsubscribe(this, &GemsSpawner::GemDestroyedByTime);
    gem.OnHit.Unsubscribe(this, &GemsSpawner::GemHit);
}

engine::Vector3 GemsSpawner::RandomPositionInCollider(engine::Vector3 boundsMin,
                                                      engine::Vector3 boundsMax) {
    engine::Random& random = GetRuntime().GetRandom();
    return {random.Range(boundsMin.x, boundsMax.x), random.Range(boundsMin.y, boundsMax.y),
            random.Range(boundsMin.z, boundsMax.z)};
}

}  // namespace gameplay
