#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <string>

namespace platform::desktop {

// One font at one pixel size, with Latin-1 rendered once into a texture; text is then quads.
class GlyphAtlas {
public:
    struct Glyph {
        SDL_Rect source{};  // in the atlas
        int advance = 0;
        bool present = false;
    };
    static constexpr std::uint32_t kFirst = 32;
    static constexpr std::uint32_t kLast = 255;

    GlyphAtlas(SDL_Renderer* renderer, const std::string& fontPath, int sizePx, std::string& error);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    [[nodiscard]] bool Ok() const { return _texture != nullptr; }
    [[nodiscard]] int SizePx() const { return _sizePx; }
    [[nodiscard]] int LineHeight() const { return _lineHeight; }
    [[nodiscard]] int Ascent() const { return _ascent; }
    [[nodiscard]] SDL_Texture* Texture() const { return _texture; }
    [[nodiscard]] int TextureWidth() const { return _textureWidth; }
    [[nodiscard]] int TextureHeight() const { return _textureHeight; }
    // Codepoints outside the atlas draw as '?'.
    [[nodiscard]] const Glyph& Get(std::uint32_t codepoint) const;
    [[nodiscard]] int Kerning(std::uint32_t previous, std::uint32_t next) const;

private:
    TTF_Font* _font = nullptr;
    SDL_Texture* _texture = nullptr;
    int _sizePx;
    int _lineHeight = 0;
    int _ascent = 0;
    int _textureWidth = 0;
    int _textureHeight = 0;
    std::array<Glyph, kLast - kFirst + 1> _glyphs{};
};

}  // namespace platform::desktop
