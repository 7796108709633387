#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Prefab.h"
#include "gameplay/notes/ObjectPooling.h"

namespace gameplay {
class HitArea;
struct HitInfo;
}  // namespace gameplay

namespace presentation {

// A burst where a note was hit, one kind per note kind. Lives on the hit area's object and
// subscribes when made, so it is the first to hear of every hit. An instance stays out until its
// burst has fully run out; with all of one kind out, a hit of that kind shows none.
class HitAreaVFXController : public engine::Component {
public:
    explicit HitAreaVFXController(engine::GameObject& owner) : Component(owner) {}

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void HandleNoteHit(const gameplay::HitInfo& hitInfo);
    void SpawnHitVFX(const gameplay::HitInfo& hitInfo);

    // One per note kind, in the order of the kinds' pool indices.
    std::vector<engine::Prefab> NoteHitVFXPrefabs;
    std::vector<gameplay::ObjectPooling> _noteHitVFXPools;
    // The bursts shown, each with the pool it goes back to. A handful at most: a flat list.
    gameplay::PlayingEffects _vfxPlaying;

    static constexpr std::int32_t kInstancesPerKind = 10;

private:
    gameplay::HitArea* _hitArea = nullptr;
};

}  // namespace presentation
