/*
 * Steps the registered effects in order; StableList lets them register or unregister during the
 * pass.
 */
#include "engine/fx/EffectSystem.h"

#include "engine/fx/ParticleEffect.h"

namespace engine {

EffectSystem::EffectSystem() {
    _effects.Reserve(128);
}

void EffectSystem::Advance(float dtSeconds) {
    _effects.ForEach([dtSeconds](ParticleEffect& e) { e.Simulate(dtSeconds); });
}

}  // namespace engine
