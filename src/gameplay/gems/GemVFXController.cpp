/*
 * Plays pick-up bursts from a pool filled in Awake. Each burst taken out is listed together with
 * its pool, and Update passes that list on every frame so finished ones can go back.
 */
#include "gameplay/gems/GemVFXController.h"

#include <algorithm>

#include "engine/fx/ParticleEffect.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace gameplay {

void GemVFXController::Awake() {
    _hitPool.emplace(_hitVFX, kBursts, GetGameObject());
    _hitPool->Spawn();
    _vfxPlaying.reserve(kBursts);
}

void GemVFXController::PlayHitVFX(engine::Vector3 pos) {
    // Empty until Awake has run; an earlier call shows nothing.
    if (!_hitPool) {
        return;
    }
    engine::GameObject* instance = _hitPool->GetObject();
    if (instance == nullptr) {
        return;  // every burst still running: the pick-up goes without one
    }
    _vfxPlaying.emplace_back(instance, &*_hitPool);
    instance->GetTransform().SetPosition(pos);
    if (auto* burst = instance->GetComponent<engine::ParticleEffect>()) {
        burst->Play();
    }
}

void GemVFXController::Update() {
    ReturnFinishedEffects(_vfxPlaying);
}

}  // namespace gameplay
