#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"

namespace engine {

// An off-screen target a camera can draw into (the renderer gives it pixels).
struct RenderTexture {
    std::string name;
    int width = 0;
    int height = 0;
};

// A perspective camera looking along its object's forward (+z), y up.
// Screen points are pixels with y growing upwards; depth is the distance along the view axis.
class Camera : public Component {
public:
    using Component::Component;

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool isMain = true;
    Color backgroundColor{0.1f, 0.1f, 0.15f, 1.0f};
    RenderTexture* targetTexture = nullptr;

    [[nodiscard]] Vector3 ScreenToWorldPoint(Vector3 screen) const;
    [[nodiscard]] Vector3 WorldToScreenPoint(Vector3 world) const;
    [[nodiscard]] Ray ScreenPointToRay(Vector2 screen) const;
    // Pixel size of what the camera draws into: its target texture or the screen.
    [[nodiscard]] float PixelWidth() const;
    [[nodiscard]] float PixelHeight() const;
    [[nodiscard]] float Aspect() const { return PixelWidth() / PixelHeight(); }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
