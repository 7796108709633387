/*
 * Shows a pooled burst at the place of each hit note. Awake builds one pool per prefab and then
 * subscribes to the hit area on the same object; each hit takes an instance from the pool its
 * note's _id selects, and Update hands the playing list to ReturnFinishedEffects. With no HitArea
 * on the object it stays idle.
 */
#include "presentation/fx/HitAreaVFXController.h"

#include <algorithm>

#include "engine/fx/ParticleEffect.h"
#include "engine/scene/GameObject.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/HitInfo.h"
#include "gameplay/notes/SongNote.h"

namespace presentation {

void HitAreaVFXController::Awake() {
    // Playing entries hold pointers into this vector, so it must not grow or be reordered once
    // bursts are out.
    _noteHitVFXPools.reserve(NoteHitVFXPrefabs.size());
    for (const engine::Prefab& prefab : NoteHitVFXPrefabs) {
        _noteHitVFXPools.emplace_back(prefab, kInstancesPerKind, GetGameObject());
        _noteHitVFXPools.back().Spawn();
    }
    _vfxPlaying.reserve(NoteHitVFXPrefabs.size() * kInstancesPerKind);
    _hitArea = GetComponent<gameplay::HitArea>();
    if (_hitArea != nullptr) {
        _hitArea->OnNoteHit.Subscribe(this, &HitAreaVFXController::HandleNoteHit);
    }
}

void HitAreaVFXController::OnDestroy() {
    if (_hitArea != nullptr) {
        _hitArea->OnNoteHit.Unsubscribe(this, &HitAreaVFXController::HandleNoteHit);
        _hitArea = nullptr;
    }
}

void HitAreaVFXController::HandleNoteHit(const gameplay::HitInfo& hitInfo) {
    SpawnHitVFX(hitInfo);
}

void HitAreaVFXController::SpawnHitVFX(const gameplay::HitInfo& hitInfo) {
    if (hitInfo.note == nullptr) {
        return;
    }
    const std::int32_t kind = hitInfo.note->_id;
    // With three prefabs, ids 0 to 2 pick a pool, while -1 or 3 shows nothing.
    if (kind < 0 || static_cast<std::size_t>(kind) >= _noteHitVFXPools.size()) {
        return;  // a kind without a burst
    }
    gameplay::ObjectPooling& pool = _noteHitVFXPools[static_cast<std::size_t>(kind)];
    engine::GameObject* instance = pool.GetObject();
    if (instance == nullptr) {
        return;  // every burst of this kind still running
    }
    instance->GetTransform().SetPosition(hitInfo.note->GetTransform().Position());
    _vfxPlaying.emplace_back(instance, &pool);
}

void HitAreaVFXController::Update() {
    gameplay::ReturnFinishedEffects(_vfxPlaying);
}

}  // namespace presentation
