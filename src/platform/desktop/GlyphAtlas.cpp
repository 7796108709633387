/*
 * Draws the glyphs of one font at one pixel size the first time each is asked for, and keeps them
 * packed in texture pages. Find looks a code point up, Rasterise measures and draws it once, and
 * Place copies the picture into the newest page, left to right along shelves. Tofu draws a box
 * through the same Place. Glyphs refer to the atlas's own textures, so they are of no use once it
 * is gone, and it must go before its renderer does.
 */
#include "platform/desktop/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

namespace platform::desktop {

namespace {

// Padding around each glyph so bilinear sampling never reaches a neighbour.
constexpr int kPad = 2;
constexpr Uint32 kClearWhite = 0x00FFFFFFu;  // ARGB: white at zero alpha, so edges never darken

// Code points that advance the pen without ink, so they take no room on a page. The zero-width
// space U+200B lies just past the range and is rendered like any other glyph.
bool IsSpace(std::uint32_t cp) {
    return cp == ' ' || cp == 0xA0 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

// The smallest doubling of 256 that holds ten lines, up to 2048: a line height of 40 asks for 400
// and gets 512, one of 300 asks for 3000 and gets 2048.
int PageSizeFor(int lineHeight) {
    int size = 256;
    while (size < lineHeight * 10 && size < 2048) {
        size *= 2;
    }
    return size;
}

}  // namespace

std::unique_ptr<GlyphAtlas> GlyphAtlas::Open(SDL_Renderer* renderer, const std::string& fontPath,
                                             int sizePx, bool tabularDigits, std::string& error) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        error = std::string("no text: ") + TTF_GetError();
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(fontPath.c_str(), sizePx);
    if (font == nullptr) {
        error = "cannot open font " + fontPath + ": " + TTF_GetError();
        return nullptr;
    }
    // The atlas owns the font from here and closes it in its destructor.
    return std::unique_ptr<GlyphAtlas>(new GlyphAtlas(renderer, font, sizePx, tabularDigits));
}

GlyphAtlas::GlyphAtlas(SDL_Renderer* renderer, TTF_Font* font, int sizePx, bool tabularDigits)
    : _renderer(renderer),
      _font(font),
      _sizePx(sizePx),
      _lineHeight(TTF_FontHeight(font)),
      _ascent(TTF_FontAscent(font)),
      _tabularDigits(tabularDigits) {
    _pageSize = PageSizeFor(_lineHeight);
    _others.reserve(64);
    if (_tabularDigits) {
        // Faces without tabular figures get them by centring each digit in the widest one's cell.
        for (std::uint32_t cp = '0'; cp <= '9'; ++cp) {
            int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
            if (TTF_GlyphMetrics32(_font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) {
                _digitAdvance = std::max(_digitAdvance, advance);
            }
        }
    }
}

GlyphAtlas::~GlyphAtlas() {
    for (SDL_Texture* page : _pages) {
        SDL_DestroyTexture(page);
    }
    TTF_CloseFont(_font);
}

const GlyphAtlas::Glyph* GlyphAtlas::Find(std::uint32_t codepoint) {
    ++_stats.lookups;
    Entry* entry = nullptr;
    if (codepoint < _latin.size()) {
        entry = &_latin[codepoint];
    } else if (auto it = _others.find(codepoint); it != _others.end()) {
        entry = &it->second;
    } else {
        entry = &_others[codepoint];  // a new codepoint mid-level: one node, once
    }
    // Present and Missing are both final, so a code point the font lacks is not asked of it again.
    if (entry->state == State::Unknown) {
        Rasterise(codepoint, *entry);
    }
    return entry->state == State::Present ? &entry->glyph : nullptr;
}

void GlyphAtlas::Rasterise(std::uint32_t cp, Entry& entry) {
    // Set before anything can fail: each early return below then leaves an answer that stops
    // another try.
    entry.state = State::Missing;
    if (cp > 0x10FFFF || TTF_GlyphIsProvided32(_font, cp) == 0) {
        return;
    }
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(_font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) {
        return;
    }
    entry.glyph.advance = advance;
    // SDL_ttf grows the picture past the line for ink beyond it (a ring above an Å, a tail
    // left of a j): its top is the higher of the ascent and the ink, its left the pen or the ink.
    entry.glyph.top = std::max(_ascent, maxy);
    // With ink from 2 pixels left of the pen the picture starts at -2; with ink from 3 right of it
    // the picture still starts at the pen and holds the gap itself.
    entry.glyph.offsetX = std::min(0, minx);
    entry.state = State::Present;
    if (IsSpace(cp)) {
        return;
    }
    SDL_Surface* picture = TTF_RenderGlyph32_Blended(_font, cp, SDL_Color{255, 255, 255, 255});
    if (picture == nullptr || picture->w == 0 || picture->h == 0) {
        if (picture != nullptr) {
            SDL_FreeSurface(picture);
        }
        return;  // nothing to draw, but it still takes its room
    }
    if (!Place(picture, entry.glyph)) {
        entry.state = State::Missing;  // too big for a page: shown as the box
    }
    SDL_FreeSurface(picture);
    // `advance` is still the face's own width here: a digit 10 wide in a cell of 14 moves right by
    // 2. An odd remainder leaves its extra pixel on the right.
    if (_tabularDigits && cp >= '0' && cp <= '9' && _digitAdvance > 0) {
        entry.glyph.advance = _digitAdvance;
        entry.glyph.offsetX += (_digitAdvance - advance) / 2;
    }
}

// Fills in the glyph's page and source only on success; the picture stays the caller's to free.
bool GlyphAtlas::Place(SDL_Surface* picture, Glyph& glyph) {
    SDL_Surface* argb = picture;
    // SDL_UpdateTexture copies bytes without converting them, so the picture must have the page's
    // format first.
    if (picture->format->format != SDL_PIXELFORMAT_ARGB8888) {
        argb = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
        if (argb == nullptr) {
            return false;
        }
    }
    const int w = argb->w;
    const int h = argb->h;
    bool placed = false;
    if (w + 2 * kPad <= _pageSize && h + 2 * kPad <= _pageSize) {
        const int rowHeight = std::max(_lineHeight, h) + kPad;
        if (!_pages.empty() && _shelfX + w + kPad > _pageSize) {
            _shelfX = 0;
            _shelfY += rowHeight;
        }
        // Earlier pages stay as they are, since glyphs point into them, but get no more pictures.
        if (_pages.empty() || _shelfY + h + 2 * kPad > _pageSize) {
            SDL_Texture* page = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
                                                  SDL_TEXTUREACCESS_STATIC, _pageSize, _pageSize);
            if (page != nullptr) {
                // A new texture's content is undefined, and glyph uploads do not write the padding
                // between them, so the whole page is cleared first.
                const std::vector<Uint32> clear(
                    static_cast<std::size_t>(_pageSize) * static_cast<std::size_t>(_pageSize),
                    kClearWhite);
                SDL_UpdateTexture(page, nullptr, clear.data(), _pageSize * 4);
                SDL_SetTextureBlendMode(page, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(page, SDL_ScaleModeLinear);
                // For the software renderer a page also has an alpha-only copy, filled at the same
                // place as the texture. If it cannot be allocated, the page is used without one.
                if (IsSoftwareRenderer(_renderer)) {
                    auto coverage = std::make_unique<PixelImage>();
                    if (coverage->Allocate(PIXMAN_a8, _pageSize, _pageSize)) {
                        SurfaceCompositor::Attach(page, coverage.get());
                        _coverage.push_back(std::move(coverage));
                    }
                }
                _pages.push_back(page);
                _shelfX = 0;
                _shelfY = 0;
            }
        }
        // Asked again because creating a page may have failed, which leaves the shelf beyond the
        // old page's room.
        if (!_pages.empty() && _shelfY + h + 2 * kPad <= _pageSize) {
            const SDL_Rect at{_shelfX + kPad, _shelfY + kPad, w, h};
            SDL_LockSurface(argb);
            placed = SDL_UpdateTexture(_pages.back(), &at, argb->pixels, argb->pitch) == 0;
            if (placed && SurfaceCompositor::PixelsOf(_pages.back()) != nullptr) {
                // Attached above, so the coverage is this atlas's own.
                _coverage.back()->Store(at, argb->pixels, argb->pitch);
            }
            SDL_UnlockSurface(argb);
            if (placed) {
                glyph.page = _pages.back();
                glyph.source = at;
                // A picture 10 wide at shelf 0 covers columns 2 to 11; the shelf moves to 12 and
                // the next picture starts at 14, leaving two clear columns. A failed upload leaves
                // the place free.
                _shelfX += w + kPad;
                ++_stats.rasterised;
            }
        }
    }
    if (argb != picture) {
        SDL_FreeSurface(argb);
    }
    return placed;
}

const GlyphAtlas::Glyph& GlyphAtlas::Tofu() {
    if (_tofu.state != State::Unknown) {
        return _tofu.glyph;
    }
    // Set before drawing, so a box that could not be drawn is not tried again and keeps its
    // measured advance.
    _tofu.state = State::Present;
    const int em = _sizePx;
    const int side = std::max(2, static_cast<int>(std::lround(em * 0.08f)));
    const int boxW = std::max(4, static_cast<int>(std::lround(em * 0.5f)));
    // No taller than the ascent, so the box's top row is not above the picture. For an em of 20
    // the box is 10 by 14 with a stroke of 1 and 2 pixels each side, an advance of 14.
    const int boxH = std::clamp(static_cast<int>(std::lround(em * 0.7f)), 4, _ascent);
    const int stroke = std::max(1, static_cast<int>(std::lround(em / 14.0f)));
    _tofu.glyph.advance = boxW + 2 * side;
    _tofu.glyph.top = _ascent;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, _tofu.glyph.advance, _lineHeight, 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (picture == nullptr) {
        return _tofu.glyph;
    }
    SDL_FillRect(picture, nullptr, kClearWhite);
    // The baseline is `ascent` rows below the picture's top.
    const int top = _ascent - boxH;
    const std::array<SDL_Rect, 4> sides{
        SDL_Rect{side, top, boxW, stroke}, SDL_Rect{side, _ascent - stroke, boxW, stroke},
        SDL_Rect{side, top, stroke, boxH}, SDL_Rect{side + boxW - stroke, top, stroke, boxH}};
    for (const SDL_Rect& r : sides) {
        SDL_FillRect(picture, &r, 0xFFFFFFFFu);
    }
    Place(picture, _tofu.glyph);
    SDL_FreeSurface(picture);
    return _tofu.glyph;
}

int GlyphAtlas::Kerning(std::uint32_t previous, std::uint32_t next) const {
    // Kerning between two digits would undo their equal cells; a digit beside anything else is
    // still kerned.
    if (_tabularDigits && previous >= '0' && previous <= '9' && next >= '0' && next <= '9') {
        return 0;
    }
    return TTF_GetFontKerningSizeGlyphs32(_font, previous, next);
}

}  // namespace platform::desktop
