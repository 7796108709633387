/*
 * Keeps a grid of square tiles over a pixel area, one byte a tile, and turns the marked ones into
 * a short list of rectangles that don't overlap. Reset sizes the grid and must come before
 * marking; Mark and MarkInk then add tiles, and Merge builds the rectangles from them. Marking
 * alone leaves that list as it was, so Merge has to run again before the list or Area reflects new
 * marks.
 */
#include "platform/desktop/TileCover.h"

#include <algorithm>

namespace platform::desktop {

void TileCover::Reset(int width, int height, int tile) {
    _width = std::max(width, 0);
    _height = std::max(height, 0);
    _tile = std::max(tile, 1);
    // Rounded up, so a partial tile at the right or bottom edge counts: width 100 with tile 32
    // gives 131 / 32 = 4 columns, the last 4 pixels wide.
    _columns = (_width + _tile - 1) / _tile;
    _rows = (_height + _tile - 1) / _tile;
    const auto tiles = static_cast<std::size_t>(_columns) * static_cast<std::size_t>(_rows);
    _marked.assign(tiles, 0);
    // Runs along a row are parted by an unmarked tile, so a row holds at most half its tiles
    // (rounded up) of them.
    _rects.resize(static_cast<std::size_t>(_rows) * static_cast<std::size_t>((_columns + 1) / 2));
    _count = 0;
}

void TileCover::Clear() {
    std::fill(_marked.begin(), _marked.end(), std::uint8_t{0});
    _count = 0;
}

// Cuts the rect to the area and gives half-open tile ranges; false, with the outputs untouched,
// when nothing is left.
bool TileCover::TilesOf(SDL_Rect rect, int& x0, int& y0, int& x1, int& y1) const {
    const int left = std::max(rect.x, 0);
    const int top = std::max(rect.y, 0);
    const int right = std::min(rect.x + std::max(rect.w, 0), _width);
    const int bottom = std::min(rect.y + std::max(rect.h, 0), _height);
    if (left >= right || top >= bottom) {
        return false;
    }
    x0 = left / _tile;
    y0 = top / _tile;
    // The last pixel inside picks the last tile: right 32 with tile 32 gives 31 / 32 + 1 = 1,
    // where 33 gives 2.
    x1 = (right - 1) / _tile + 1;
    y1 = (bottom - 1) / _tile + 1;
    return true;
}

void TileCover::Mark(SDL_Rect rect) {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    if (!TilesOf(rect, x0, y0, x1, y1)) {
        return;
    }
    for (int ty = y0; ty < y1; ++ty) {
        std::uint8_t* row = _marked.data() + static_cast<std::size_t>(ty) * _columns;
        std::fill(row + x0, row + x1, std::uint8_t{1});
    }
}

// `stride` counts pixels, not bytes, and `pixels` starts at the area's corner, not at the rect's.
// Only the part of a tile inside the rect is looked at, and a tile already marked is skipped.
void TileCover::MarkInk(const std::uint32_t* pixels, int stride, SDL_Rect rect) {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    if (pixels == nullptr || !TilesOf(rect, x0, y0, x1, y1)) {
        return;
    }
    const int left = std::max(rect.x, 0);
    const int top = std::max(rect.y, 0);
    const int right = std::min(rect.x + rect.w, _width);
    const int bottom = std::min(rect.y + rect.h, _height);
    for (int ty = y0; ty < y1; ++ty) {
        const int fromY = std::max(ty * _tile, top);
        const int toY = std::min((ty + 1) * _tile, bottom);
        for (int tx = x0; tx < x1; ++tx) {
            std::uint8_t& marked = _marked[static_cast<std::size_t>(ty) * _columns + tx];
            if (marked != 0) {
                continue;
            }
            const int fromX = std::max(tx * _tile, left);
            const int toX = std::min((tx + 1) * _tile, right);
            for (int y = fromY; y < toY && marked == 0; ++y) {
                const std::uint32_t* p = pixels + static_cast<std::ptrdiff_t>(y) * stride;
                std::uint32_t any = 0;
                for (int x = fromX; x < toX; ++x) {
                    any |= p[x];
                }
                // The row's pixels are ORed together, so the top byte is nonzero as soon as one of
                // them has alpha.
                marked = (any >> 24) != 0 ? 1 : 0;
            }
        }
    }
}

void TileCover::Merge() {
    _count = 0;
    // The rects of the row above that reach its bottom: [open, openEnd) of _rects.
    std::size_t open = 0;
    std::size_t openEnd = 0;
    for (int ty = 0; ty < _rows; ++ty) {
        const int y = ty * _tile;
        const int h = std::min(_tile, _height - y);
        const std::uint8_t* row = _marked.data() + static_cast<std::size_t>(ty) * _columns;
        const std::size_t start = _count;
        for (int tx = 0; tx < _columns;) {
            if (row[tx] == 0) {
                ++tx;
                continue;
            }
            const int from = tx;
            while (tx < _columns && row[tx] != 0) {
                ++tx;
            }
            const int x = from * _tile;
            _rects[_count++] = SDL_Rect{x, y, std::min(tx * _tile, _width) - x, h};
        }
        const std::size_t runs = _count - start;
        // An empty row never matches, and leaves the open range empty, so rects don't grow across
        // a gap.
        bool same = runs > 0 && runs == openEnd - open;
        for (std::size_t i = 0; same && i < runs; ++i) {
            same = _rects[open + i].x == _rects[start + i].x &&
                   _rects[open + i].w == _rects[start + i].w;
        }
        if (same) {
            for (std::size_t i = open; i < openEnd; ++i) {
                _rects[i].h += h;
            }
            // Drops this row's runs, now covered by the taller rects above; the open range stays
            // for the next row.
            _count = start;
        } else {
            open = start;
            openEnd = _count;
        }
    }
}

std::int64_t TileCover::Area() const {
    std::int64_t area = 0;
    for (const SDL_Rect& r : Rects()) {
        area += static_cast<std::int64_t>(r.w) * r.h;
    }
    return area;
}

}  // namespace platform::desktop
