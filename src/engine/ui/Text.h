#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A line (or lines) of text in its rect: content, colour with alpha, font size in pixels, face
// and alignment. The renderer lays it out; the engine measures nothing.
class Text : public Graphic {
public:
    explicit Text(GameObject& owner) : Graphic(owner, Kind::Text) {}

    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Font font = Font::Body;
    bool richText = true;
    // A copy drawn behind, offset by shadowOffset pixels (y up) and faded with the text, so
    // light type keeps its contrast over a bright sky; alpha 0 draws none.
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2 shadowOffset{2.0f, -2.0f};

    [[nodiscard]] const std::string& GetText() const { return _text; }
    // Reuses the string's storage, so setting texts of known length during play is free.
    void SetText(std::string_view text) { _text.assign(text); }

private:
    std::string _text;
};

}  // namespace engine
