#include "platform/desktop/GlyphAtlas.h"

#include <algorithm>

namespace platform::desktop {

GlyphAtlas::GlyphAtlas(SDL_Renderer* renderer, const std::string& fontPath, int sizePx,
                       std::string& error)
    : _sizePx(sizePx) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        error = std::string("no text: ") + TTF_GetError();
        return;
    }
    _font = TTF_OpenFont(fontPath.c_str(), sizePx);
    if (_font == nullptr) {
        error = "cannot open font " + fontPath + ": " + TTF_GetError();
        return;
    }
    _lineHeight = TTF_FontHeight(_font);
    _ascent = TTF_FontAscent(_font);

    // Rows of glyphs, each glyph padded so bilinear sampling never bleeds into a neighbour.
    constexpr int kPad = 2;
    const int rowWidth = std::max(512, sizePx * 16);
    std::array<SDL_Surface*, kLast - kFirst + 1> rendered{};
    int x = 0;
    int y = 0;
    for (std::uint32_t cp = kFirst; cp <= kLast; ++cp) {
        Glyph& g = _glyphs[cp - kFirst];
        if (cp > 126 && cp < 160) {
            continue;  // control characters
        }
        if (TTF_GlyphIsProvided32(_font, cp) == 0) {
            continue;
        }
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        TTF_GlyphMetrics32(_font, cp, &minx, &maxx, &miny, &maxy, &advance);
        SDL_Surface* s = TTF_RenderGlyph32_Blended(_font, cp, SDL_Color{255, 255, 255, 255});
        if (s == nullptr) {
            continue;
        }
        if (x + s->w + kPad > rowWidth) {
            x = 0;
            y += _lineHeight + kPad;
        }
        g.source = SDL_Rect{x, y, s->w, s->h};
        g.advance = advance;
        g.present = true;
        rendered[cp - kFirst] = s;
        x += s->w + kPad;
    }
    _textureWidth = rowWidth;
    _textureHeight = y + _lineHeight + kPad;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, _textureWidth, _textureHeight, 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (sheet == nullptr) {
        error = std::string("no memory for a glyph sheet: ") + SDL_GetError();
    } else {
        SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 255, 255, 255, 0));
        for (std::uint32_t cp = kFirst; cp <= kLast; ++cp) {
            if (SDL_Surface* s = rendered[cp - kFirst]) {
                SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                SDL_Rect dst = _glyphs[cp - kFirst].source;
                SDL_BlitSurface(s, nullptr, sheet, &dst);
            }
        }
        _texture = SDL_CreateTextureFromSurface(renderer, sheet);
        if (_texture == nullptr) {
            error = std::string("cannot make a glyph texture: ") + SDL_GetError();
        } else {
            SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(_texture, SDL_ScaleModeLinear);
        }
        SDL_FreeSurface(sheet);
    }
    for (SDL_Surface* s : rendered) {
        if (s != nullptr) {
            SDL_FreeSurface(s);
        }
    }
}

GlyphAtlas::~GlyphAtlas() {
    if (_texture != nullptr) {
        SDL_DestroyTexture(_texture);
    }
    if (_font != nullptr) {
        TTF_CloseFont(_font);
    }
}

const GlyphAtlas::Glyph& GlyphAtlas::Get(std::uint32_t codepoint) const {
    if (codepoint >= kFirst && codepoint <= kLast && _glyphs[codepoint - kFirst].present) {
        return _glyphs[codepoint - kFirst];
    }
    return _glyphs['?' - kFirst];
}

int GlyphAtlas::Kerning(std::uint32_t previous, std::uint32_t next) const {
    return _font != nullptr ? TTF_GetFontKerningSizeGlyphs32(_font, previous, next) : 0;
}

}  // namespace platform::desktop
