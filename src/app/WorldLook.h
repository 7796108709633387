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
// A spray of sparks that Emit starts, in the colour of what was hit.
engine::ParticleEffect& DressHitBurst(engine::GameObject& burst, engine::Color color);
// The gem pick-up: a ring of violet sparkles each time its pooled object is shown.
engine::ParticleEffect& DressGemBurst(engine::GameObject& burst);
// A sky for the renderer's sky material (its "_HorizonColor", "_TopColor", "_EnableStars"):
// day, dusk or night by index, wrapping.
void PaintSky(engine::Material& sky, std::size_t index);

}  // namespace app
