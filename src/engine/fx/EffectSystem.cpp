#include "engine/fx/EffectSystem.h"

#include <algorithm>

#include "engine/fx/ParticleEffect.h"

namespace engine {

EffectSystem::EffectSystem() {
    _effects.reserve(128);
}

void EffectSystem::Advance(float dtSeconds) {
    _advancing = true;
    const std::size_t count = _effects.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (ParticleEffect* e = _effects[i]) {
            e->Simulate(dtSeconds);
        }
    }
    _advancing = false;
    std::erase(_effects, nullptr);
}

void EffectSystem::Register(ParticleEffect& effect) {
    if (std::find(_effects.begin(), _effects.end(), &effect) == _effects.end()) {
        _effects.push_back(&effect);
    }
}

void EffectSystem::Unregister(ParticleEffect& effect) {
    if (_advancing) {
        std::replace(_effects.begin(), _effects.end(), &effect,
                     static_cast<ParticleEffect*>(nullptr));
    } else {
        std::erase(_effects, &effect);
    }
}

}  // namespace engine
