#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RenderTexture;

// A texture drawn as it is, tinted by its colour: a camera's render texture (what the camera drew
// last) or, without one, a texture asset by name. uvRect picks the part of the texture shown
// (0..1, origin at the lower left).
class RawImage : public Graphic {
public:
    explicit RawImage(GameObject& owner) : Graphic(owner, Kind::RawImage) {}

    RenderTexture* texture = nullptr;  // borrowed
    std::string textureName;
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
