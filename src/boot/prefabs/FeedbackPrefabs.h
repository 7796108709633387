#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/fx/Material.h"
#include "engine/scene/Prefab.h"
#include "presentation/sky/SkyboxBlendProperties.h"

namespace engine {
class GameObject;
class ParticleEffect;
class Runtime;
}  // namespace engine

namespace boot {

// The burst where a note of that kind (0 sun, 1 water, 2 nurture) was hit: gold sparks, a
// splash of drops, a swirl of green flecks, each over a soft flash. Plays when shown.
engine::Prefab MakeNoteHitBurstPrefab(int kind);

// The plant's effects, made under `parent` at `at` (local), stopped until played.
engine::ParticleEffect& MakeDanceSparkles(engine::Runtime& runtime, engine::GameObject& parent,
                                          engine::Vector3 at);
engine::ParticleEffect& MakeBloom(engine::Runtime& runtime, engine::GameObject& parent,
                                  engine::Vector3 at);
engine::ParticleEffect& MakeFailPuff(engine::Runtime& runtime, engine::GameObject& parent,
                                     engine::Vector3 at);
// Rain from a watering can's rose and a mist of droplets round the head.
std::vector<engine::ParticleEffect*> MakeShower(engine::Runtime& runtime,
                                                engine::GameObject& parent, engine::Vector3 rose,
                                                engine::Vector3 head);
// Two flourishes to choose from: a fountain of gold stars and one of leaves.
std::vector<engine::ParticleEffect*> MakeNiceCombo(engine::Runtime& runtime,
                                                   engine::GameObject& parent,
                                                   engine::Vector3 head);

// The four skies, in id order: day, dusk, night with stars, dawn; each with the renderer's
// "_HorizonColor", "_TopColor" and "_EnableStars" and a picture name in every texture slot.
std::vector<engine::Material> MakeSkies();
// What a sky cross-fade blends of those.
presentation::SkyboxBlendProperties MakeSkyBlendProperties();

}  // namespace boot
