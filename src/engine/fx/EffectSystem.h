#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class ParticleEffect;

// Simulates every particle effect on an active object of one Runtime once per frame; the
// renderer reads them from Effects().
class EffectSystem {
public:
    EffectSystem();
    void Advance(float dtSeconds);
    void Register(ParticleEffect& effect);
    void Unregister(ParticleEffect& effect);
    [[nodiscard]] const std::vector<ParticleEffect*>& Effects() const { return _effects; }

private:
    std::vector<ParticleEffect*> _effects;
    bool _advancing = false;
};

}  // namespace engine
