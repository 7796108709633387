#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/SurfaceCompositor.h"

namespace platform::desktop {

// The game's vector art, `<directory>/<name>.svg`, rasterised with SDL2_image at the pixel size
// it is drawn at and packed into atlas pages. Sizes are rounded up to quarter-octave steps, so
// a sprite scaled by a tween is rasterised once per step and then found in the cache; a steady
// frame neither rasterises nor allocates. A new target size (a resized or high-DPI window)
// drops every raster, so each is made again at the new scale. Missing or unreadable art gets
// one warning naming its file and draws as a magenta checker.
class SpriteAtlas {
public:
    // Borders of a nine-slice in the art's own units: left, top, right, bottom (SVG y down).
    using Borders = std::array<float, 4>;

    struct Art;
    // A raster in a page: its texture, texture coordinates (0..1, y down) and pixel size.
    struct Region {
        SDL_Texture* texture = nullptr;
        SDL_FRect uv{};
        int widthPx = 0;
        int heightPx = 0;
        // Set when every pixel of the nine-slice's middle, and a pixel around it, is `middle`:
        // that middle may then be filled with its colour instead of copied. So may the parts
        // of the edges next to it that are that colour too: the borders left of what is flat
        // (in the art's units, each at most the slice's own) are `flat`.
        bool flatMiddle = false;
        SDL_Color middle{};
        Borders flat{};
    };

    SpriteAtlas(SDL_Renderer* renderer, std::string directory);
    ~SpriteAtlas();
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;

    // The art of this name, read once; nullptr when its file is missing or unreadable.
    [[nodiscard]] const Art* Find(std::string_view name);
    // The art rasterised at least `widthPx` across (its height following its proportions).
    [[nodiscard]] Region Raster(const Art& art, float widthPx);
    // The checker drawn for missing art.
    [[nodiscard]] Region Placeholder();
    // Reads the art and rasterises it at this width now, so its first frame does not.
    void Prewarm(std::string_view name, float widthPx);
    // Rasterises the art at every step from the smallest width to the largest now: for art an
    // animation scales, so no frame of it rasterises.
    void PrewarmRange(const Art& art, float smallestPx, float largestPx);
    // Drops every raster when the drawable's size differs from the last one given.
    void SetTargetSize(int widthPx, int heightPx);

    // The art's size in its own units (the SVG's viewBox) and its nine-slice borders, all 0
    // unless the SVG's root carries data-slice="all", "vertical horizontal" or "l t r b".
    [[nodiscard]] static float Width(const Art& art);
    [[nodiscard]] static float Height(const Art& art);
    [[nodiscard]] static const Borders& Slice(const Art& art);
    // Counts the times every raster was dropped (SetTargetSize with a new size).
    [[nodiscard]] std::int64_t Generation() const { return _generation; }
    // How many rasters were made so far: to see that a steady frame makes none.
    [[nodiscard]] std::int64_t Rasterisations() const { return _rasterisations; }
    // The pixel width a request of `widthPx` is rasterised at.
    [[nodiscard]] static int StepWidth(float widthPx);

private:
    struct Page;
    Art* Load(std::string_view name);
    bool Pack(int width, int height, SDL_Texture*& texture, SDL_Rect& at);
    bool Upload(SDL_Surface* raster, Region& region);

    SDL_Renderer* _renderer;
    std::string _directory;
    std::vector<std::unique_ptr<Art>> _arts;
    std::vector<std::unique_ptr<Page>> _pages;
    Region _placeholder;
    int _pageSize = 2048;
    int _targetWidth = 0;
    int _targetHeight = 0;
    std::int64_t _rasterisations = 0;
    std::int64_t _generation = 0;
};

}  // namespace platform::desktop
