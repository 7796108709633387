#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Prefab.h"
#include "gameplay/notes/ObjectPooling.h"

namespace gameplay {

// Shows a burst where a gem was picked up. An instance stays out until its burst has fully run
// out, and only then goes back to its pool; with all five out, a pick-up shows no burst.
class GemVFXController : public engine::Component {
public:
    explicit GemVFXController(engine::GameObject& owner) : Component(owner) {}

    void Awake() override;
    void Update() override;
    void PlayHitVFX(engine::Vector3 pos);

    engine::Prefab _hitVFX;
    std::optional<ObjectPooling> _hitPool;
    PlayingEffects _vfxPlaying;

private:
    static constexpr std::int32_t kBursts = 5;
};

}  // namespace gameplay
