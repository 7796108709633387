#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"
#include "engine/view/RenderTexture.h"

namespace engine {

class GameObject;

// A perspective camera looking along its object's forward (+z), y up.
// Screen points are pixels with y growing upwards; depth is the distance along the view axis.
// It draws the objects whose layer its culling mask holds, into its target texture when it
// has one (cleared to the background colour first), else onto the screen, inside its viewport.
// The main camera's background colour fills the screen outside its viewport (the bars).
class Camera : public Component {
public:
    using Component::Component;

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool isMain = true;
    Color backgroundColor{0.1f, 0.1f, 0.15f, 1.0f};
    RenderTexture* targetTexture = nullptr;  // borrowed
    std::uint32_t cullingMask = ~0u;         // bit n: draws objects of layer n
    // The part of the target it draws into, as fractions of the target's size (y up); screen
    // points stay pixels of the whole target.
    Rect viewport{0.0f, 0.0f, 1.0f, 1.0f};

    [[nodiscard]] bool Draws(const GameObject& object) const;

    [[nodiscard]] Vector3 ScreenToWorldPoint(Vector3 screen) const;
    [[nodiscard]] Vector3 WorldToScreenPoint(Vector3 world) const;
    [[nodiscard]] Ray ScreenPointToRay(Vector2 screen) const;
    // The viewport in pixels of what the camera draws into: its target texture or the screen.
    [[nodiscard]] Rect PixelRect() const;
    [[nodiscard]] float PixelWidth() const { return PixelRect().width; }
    [[nodiscard]] float PixelHeight() const { return PixelRect().height; }
    [[nodiscard]] float Aspect() const { return PixelWidth() / PixelHeight(); }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
