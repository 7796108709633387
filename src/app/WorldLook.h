#pragma once

#include "engine/core/Math.h"

#include <cstddef>

namespace engine {
class GameObject;
class Material;
class ParticleEffect;
}  // namespace engine

namespace app {

// How the world's objects look on the desktop: the art (content/art) the renderer draws for
// them. The three note kinds differ in both colour and shape (a sun, a drop, a leaf), so they
// read apart at a glance, colour-blind players included.
void DressNote(engine::GameObject& note, int kind, engine::Vector2 size);
// The note kind's own colour (sun, water, nurture): its glow, its sparks, its art's face.
[[nodiscard]] engine::Color NoteColor(int kind);
void DressGem(engine::GameObject& gem, engine::Vector2 size);
void DressBand(engine::GameObject& band, engine::Vector2 size);
void DressRail(engine::GameObject& rail, float length);
// The gem pick-up: a ring of violet sparkles each time its pooled object is shown.
engine::ParticleEffect& DressGemBurst(engine::GameObject& burst);

}  // namespace app

namespace boot {
struct GameplayScene;
struct GameplaySceneSettings;
}  // namespace boot

namespace app {

// Dresses the gameplay scene's world for the desktop before its pools are filled: the note and
// gem templates and pooled copies, the gem bursts, the three rails under the notes and the
// band's picture on the hit area's judging box, which follows the band as it moves up.
void DressGameplayWorld(boot::GameplayScene& scene, const boot::GameplaySceneSettings& settings);

}  // namespace app
