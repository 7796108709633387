#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/ui/Font.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

// Small helpers that screens are built from in code: each makes one child laid out by anchors
// (fractions of its parent's rect, edges on the anchors), so a tree reads as its layout.
namespace engine::layout {

// A child whose rect spans the given fractions of its parent's.
GameObject& Area(GameObject& parent, std::string name, Vector2 anchorMin, Vector2 anchorMax);

// A plain colour (or a sprite, when spriteName is set later) over the object's whole rect.
Image& Fill(GameObject& object, Color color);

// A centred line of text that lets the pointer through to what lies below.
Text& Label(GameObject& parent, std::string name, Vector2 anchorMin, Vector2 anchorMax,
            std::string_view text, int fontSize, Color color, Font font = Font::Body);

// A filled rect that clicks, with its caption as the child "Label".
Button& ButtonWithLabel(GameObject& parent, std::string name, Vector2 anchorMin, Vector2 anchorMax,
                        std::string_view caption, int fontSize, Color fill, Color ink,
                        Font font = Font::Body);

}  // namespace engine::layout
