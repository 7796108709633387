#pragma once

#include <cstddef>
#include <string_view>

#include "engine/scene/Component.h"

namespace engine {
class ScrollRect;
}

namespace ui {

// A song entry's name strip: a long name slides sideways through its strip, over and over; a
// short one stands still.
class ScrollingSongName : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(ScrollingSongName)
    using Component::Component;

    // Names of more UTF-16 code units than this scroll.
    static constexpr std::size_t kLongestStillName = 13;
    static constexpr float kScrollSeconds = 4.0f;

    void StartScroll(std::string_view text);
    void StopScroll();

    engine::ScrollRect* _scrollRect = nullptr;
    // The name's width is guessed from its length (pixels per character), so that the strip's
    // content is as wide as the name; 0 leaves the content's width to its layout.
    float _pixelsPerCharacter = 0.0f;

    [[nodiscard]] static std::size_t Utf16Length(std::string_view utf8);

private:
    void FitContent(std::string_view text);
};

}  // namespace ui
