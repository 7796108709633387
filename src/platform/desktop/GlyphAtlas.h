#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/desktop/SurfaceCompositor.h"

namespace platform::desktop {

// One face at one pixel size. A glyph is rasterised the first time it is asked for, into a page
// texture shared by the glyphs of this atlas, and drawn as a quad from then on; so does the
// answer "this face has no such glyph". A lookup after the first allocates and rasterises
// nothing.
class GlyphAtlas {
public:
    struct Glyph {
        SDL_Texture* page = nullptr;  // nullptr: no ink (a space)
        SDL_Rect source{};            // in the page; at least as tall as the line
        int offsetX = 0;              // from the pen to the picture's left edge
        int top = 0;                  // from the baseline up to the picture's top edge
        int advance = 0;
    };
    struct Stats {
        std::uint64_t lookups = 0;
        std::uint64_t rasterised = 0;
    };

    // nullptr and a reason when the face cannot be opened. `tabularDigits` gives 0–9 the
    // advance of the widest of them.
    static std::unique_ptr<GlyphAtlas> Open(SDL_Renderer* renderer, const std::string& fontPath,
                                            int sizePx, bool tabularDigits, std::string& error);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    [[nodiscard]] int SizePx() const { return _sizePx; }
    [[nodiscard]] int LineHeight() const { return _lineHeight; }
    [[nodiscard]] int Ascent() const { return _ascent; }
    [[nodiscard]] bool TabularDigits() const { return _tabularDigits; }
    // Side of every page texture, in pixels.
    [[nodiscard]] int PageSize() const { return _pageSize; }
    // The glyph, or nullptr when the face lacks the codepoint.
    [[nodiscard]] const Glyph* Find(std::uint32_t codepoint);
    // A hollow box standing on the baseline: what a codepoint no face has looks like.
    [[nodiscard]] const Glyph& Tofu();
    [[nodiscard]] int Kerning(std::uint32_t previous, std::uint32_t next) const;
    [[nodiscard]] const Stats& GetStats() const { return _stats; }

private:
    enum class State : std::uint8_t { Unknown, Missing, Present };
    struct Entry {
        State state = State::Unknown;
        Glyph glyph;
    };

    GlyphAtlas(SDL_Renderer* renderer, TTF_Font* font, int sizePx, bool tabularDigits);
    void Rasterise(std::uint32_t codepoint, Entry& entry);
    // Copies a glyph picture into a page; false when it fits nowhere.
    bool Place(SDL_Surface* picture, Glyph& glyph);

    SDL_Renderer* _renderer;
    TTF_Font* _font;
    int _sizePx;
    int _lineHeight = 0;
    int _ascent = 0;
    bool _tabularDigits;
    int _digitAdvance = 0;
    int _pageSize = 0;
    std::vector<SDL_Texture*> _pages;
    // On the software renderer each page's coverage (the glyphs are white), for pixman.
    std::vector<std::unique_ptr<PixelImage>> _coverage;
    int _shelfX = 0;  // next free spot on the current page's open shelf
    int _shelfY = 0;
    std::array<Entry, 256> _latin{};
    std::unordered_map<std::uint32_t, Entry> _others;
    Entry _tofu;
    Stats _stats;
};

}  // namespace platform::desktop
