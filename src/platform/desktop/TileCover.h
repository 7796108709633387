#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

namespace platform::desktop {

// The tiles of a layer that are marked, as a short list of disjoint rects: each run of marked
// tiles along a row of tiles is a rect, and rows whose runs are the same are one rect, so a thin
// rail is one tall rect and a band a few wide ones. Storage is made when the size is set, for
// the most rects a grid can need, so marking and merging again allocate nothing.
class TileCover {
public:
    // A layer of this many pixels in tiles of `tile` pixels a side; drops what was marked.
    // Allocates only when the grid changes.
    void Reset(int width, int height, int tile);
    // Nothing marked, no rects.
    void Clear();
    // Every tile `rect` touches (pixels, y down; clipped to the layer).
    void Mark(SDL_Rect rect);
    // Every tile where a pixel of `rect` has alpha: `pixels` is the layer's ARGB, rows of
    // `stride` pixels from its top left corner.
    void MarkInk(const std::uint32_t* pixels, int stride, SDL_Rect rect);
    // The marked tiles as rects (clipped to the layer), in rows from the top.
    void Merge();
    [[nodiscard]] std::span<const SDL_Rect> Rects() const { return {_rects.data(), _count}; }
    // The most rects the grid can need.
    [[nodiscard]] std::size_t Capacity() const { return _rects.size(); }
    // The pixels the rects cover.
    [[nodiscard]] std::int64_t Area() const;

private:
    // The tiles `rect` touches, in tiles, clipped to the grid; false when it touches none.
    bool TilesOf(SDL_Rect rect, int& x0, int& y0, int& x1, int& y1) const;

    int _width = 0;
    int _height = 0;
    int _tile = 1;
    int _columns = 0;
    int _rows = 0;
    std::vector<std::uint8_t> _marked;  // a row of columns per row of tiles
    std::vector<SDL_Rect> _rects;       // sized for the most a grid can need
    std::size_t _count = 0;
};

}  // namespace platform::desktop
