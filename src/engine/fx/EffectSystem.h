#pragma once

#include <vector>

#include "engine/core/StableList.h"

namespace engine {

class ParticleEffect;

// Simulates every particle effect on an active object of one Runtime once per frame; the
// renderer reads them from Effects().
class EffectSystem {
public:
    EffectSystem();
    void Advance(float dtSeconds);
    void Register(ParticleEffect& effect) { _effects.Add(effect); }
    void Unregister(ParticleEffect& effect) { _effects.Remove(effect); }
    [[nodiscard]] const std::vector<ParticleEffect*>& Effects() const { return _effects.Items(); }

private:
    StableList<ParticleEffect> _effects;
};

}  // namespace engine
