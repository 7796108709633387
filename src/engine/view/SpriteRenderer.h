#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

enum class SpriteShape : std::uint8_t {
    Rectangle,
    RoundedRectangle,
    Circle,
    Diamond,
    Triangle,  // pointing up
    Hexagon,
    Star,
    Drop,  // a water drop: round below, pointed above
};

// What the renderer draws for an object of the world: a flat picture in the object's local x-y
// plane, `size` local units across, placed, rotated and scaled by its transform (so an object
// spinning about y narrows and widens like a coin). Drawn back to front within a sorting order.
// The picture is the art named `spriteName`, tinted by `color`; without a name, a procedural
// `shape` in `color`. Templates attach it; game rules never read it.
class SpriteRenderer : public Component {
public:
    using Component::Component;

    // The art's name (the desktop reads content/art/<name>.svg); empty draws `shape`.
    std::string spriteName;
    SpriteShape shape = SpriteShape::Rectangle;
    Color color = Color::White();
    Vector2 size{1.0f, 1.0f};
    // A darker rim of the shape, as a fraction of the smaller side; 0 for none. Art draws its
    // own.
    float outlineWidth = 0.0f;
    Color outlineColor = Color::Black();
    std::int32_t sortingOrder = 0;
    // The smallest and largest scale its animations draw it at, as factors of its root
    // object's scale; {0, 0} when it is only drawn as it stands. The desktop makes its art at
    // every size in between before play, so a clip that scales it never rasterises in a frame.
    Vector2 drawnScales{0.0f, 0.0f};

    // The shape's bounding rectangle in world space: lower left, upper left, upper right,
    // lower right.
    [[nodiscard]] std::array<Vector3, 4> WorldCorners() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
