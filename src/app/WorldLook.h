#pragma once

#include "engine/core/Math.h"

namespace engine {
class GameObject;
}

namespace app {

// How the world's objects look on the desktop: the sprites the renderer draws for them. The
// three note kinds differ in both colour and shape, so they read apart at a glance.
void DressNote(engine::GameObject& note, int kind, engine::Vector2 size);
void DressGem(engine::GameObject& gem, engine::Vector2 size);
void DressBand(engine::GameObject& band, engine::Vector2 size);
void DressRail(engine::GameObject& rail, float length);

}  // namespace app
