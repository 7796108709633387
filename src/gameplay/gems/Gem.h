#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace engine {
class BoxCollider;
class Rigidbody;
}  // namespace engine

namespace gameplay {

// One falling gem: moves down its rail at the notes' speed, pays _reward when tapped and
// disappears on its own when its lifetime runs out. Pooled by the GemsSpawner.
class Gem : public engine::Component {
public:
    explicit Gem(engine::GameObject& owner) : Component(owner) {}

    void Awake() override;
    // The lifetime countdown's later steps, one per frame after the routine step.
    void LateUpdate() override;
    // Hidden in the pool: the countdown ends with it.
    void OnDisable() override;
    // Starts falling at speed (world units per second) on rail id, for timeToDestroy seconds.
    void Initialize(float timeToDestroy, float speed, std::int32_t id);
    void Hit();
    void DestroyItself();
    void ResetGem();
    void StopDestroyItself();

    engine::Rigidbody* _rb = nullptr;
    engine::BoxCollider* _collider = nullptr;
    std::int32_t _reward = 10;
    engine::Event<Gem&> OnDestroyedByTime;
    engine::Event<Gem&> OnHit;
    std::int32_t _id = -1;
    float _timeToDestroy = 0.0f;
    float _time = 0.0f;

private:
    // The countdown is a per-frame step rather than a coroutine: gems are spawned long after a
    // level starts, and a first coroutine frame then would be a heap allocation mid-level.
    void CountdownStep();
    bool _counting = false;
    std::int64_t _countdownStartFrame = 0;
};

}  // namespace gameplay
