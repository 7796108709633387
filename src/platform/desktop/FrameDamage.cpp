#include "platform/desktop/FrameDamage.h"

#include <algorithm>

namespace platform::desktop {

namespace {

std::int64_t AreaOf(const SDL_Rect& r) {
    return static_cast<std::int64_t>(r.w) * r.h;
}

SDL_Rect Around(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w);
    const int y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool operator==(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

FrameDamage::FrameDamage() {
    for (std::size_t i = 0; i < kLayers; ++i) {
        _now[i].reserve(kMarks);
        _last[i].reserve(kMarks);
    }
    _changing.reserve(kMarks);
    _lastChanging.reserve(kMarks);
}

void FrameDamage::Begin(int width, int height, std::uint64_t whole, int age) {
    std::move_backward(_past.begin(), _past.end() - 1, _past.end());
    _past[0] = _own;
    _past[0].whole = _changedWhole;
    _own.count = 0;
    for (std::size_t i = 0; i < kLayers; ++i) {
        std::swap(_now[i], _last[i]);
        _now[i].clear();
    }
    std::swap(_changing, _lastChanging);
    _changing.clear();
    _changedWhole = _forgotten || width != _width || height != _height || whole != _lastLook;
    _whole = _changedWhole || age < 1 || age > kHistory + 1;
    for (int i = 0; !_whole && i + 1 < age; ++i) {
        _whole = _past[static_cast<std::size_t>(i)].whole;
    }
    _age = age;
    _forgotten = false;
    _width = width;
    _height = height;
    _lastLook = whole;
    _count = 0;
}

template <typename T>
void FrameDamage::Keep(std::vector<T>& list, T item) {
    if (list.size() == list.capacity()) {
        // More than was made room for: this frame is drawn whole, and the next, which would
        // compare against a cut list.
        _whole = _changedWhole = true;
        _forgotten = true;
        return;
    }
    list.push_back(item);
}

void FrameDamage::Add(Layer layer, SDL_Rect bounds, std::uint64_t signature) {
    Keep(_now[static_cast<std::size_t>(layer)], Mark{bounds, signature});
}

void FrameDamage::AddChanging(SDL_Rect bounds) {
    Keep(_changing, bounds);
}

void FrameDamage::Finish(std::size_t maxRects, int tile, double wholeShare,
                         std::int64_t mergeBelow) {
    if (_changedWhole) {
        return;
    }
    if (tile != _tile || _width != _tilesWidth || _height != _tilesHeight) {
        _tile = tile;
        _tilesWidth = _width;
        _tilesHeight = _height;
        _tiles.Reset(_width, _height, tile);
    } else {
        _tiles.Clear();
    }
    for (std::size_t layer = 0; layer < kLayers; ++layer) {
        const std::vector<Mark>& now = _now[layer];
        const std::vector<Mark>& last = _last[layer];
        const std::size_t n = std::max(now.size(), last.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (i >= now.size()) {
                _tiles.Mark(last[i].bounds);
            } else if (i >= last.size()) {
                _tiles.Mark(now[i].bounds);
            } else if (now[i].signature != last[i].signature ||
                       !(now[i].bounds == last[i].bounds)) {
                _tiles.Mark(now[i].bounds);
                _tiles.Mark(last[i].bounds);
            }
        }
    }
    for (const SDL_Rect& r : _changing) {
        _tiles.Mark(r);
    }
    for (const SDL_Rect& r : _lastChanging) {
        _tiles.Mark(r);
    }
    _tiles.Merge();
    // This frame's own damage is kept for frames drawn over older pixels, even when this one
    // is drawn whole.
    TakeTiles();
    _own.count = _count;
    std::copy_n(_rects.begin(), _count, _own.rects.begin());
    if (_whole) {
        _count = 0;
        return;
    }
    if (_age > 1) {
        // Over an older frame, what changed in the frames since as well.
        _tiles.Clear();
        for (std::size_t i = 0; i < _own.count; ++i) {
            _tiles.Mark(_own.rects[i]);
        }
        for (int f = 0; f + 1 < _age; ++f) {
            const Damage& past = _past[static_cast<std::size_t>(f)];
            for (std::size_t i = 0; i < past.count; ++i) {
                _tiles.Mark(past.rects[i]);
            }
        }
        _tiles.Merge();
        TakeTiles();
    }
    const auto screen = static_cast<double>(_width) * _height;
    if (static_cast<double>(_tiles.Area()) > wholeShare * screen) {
        _whole = true;
        _count = 0;
        return;
    }
    Reduce(std::max<std::size_t>(maxRects, 1), mergeBelow);
    if (static_cast<double>(Area()) > wholeShare * screen) {
        _whole = true;
        _count = 0;
    }
}

void FrameDamage::TakeTiles() {
    _count = 0;
    for (const SDL_Rect& r : _tiles.Rects()) {
        if (_count == kMostRects) {
            Reduce(kMostRects - 1, 0);
        }
        _rects[_count++] = r;
    }
}

void FrameDamage::Reduce(std::size_t maxRects, std::int64_t mergeBelow) {
    // The rects come in rows from the top, so neighbours in the list lie near each other.
    while (_count > 1) {
        std::size_t best = 0;
        std::int64_t bestAdded = 0;
        for (std::size_t i = 0; i + 1 < _count; ++i) {
            const std::int64_t added = AreaOf(Around(_rects[i], _rects[i + 1])) -
                                       AreaOf(_rects[i]) - AreaOf(_rects[i + 1]);
            if (i == 0 || added < bestAdded) {
                best = i;
                bestAdded = added;
            }
        }
        if (_count <= maxRects && bestAdded >= mergeBelow) {
            break;
        }
        _rects[best] = Around(_rects[best], _rects[best + 1]);
        std::copy(_rects.begin() + static_cast<std::ptrdiff_t>(best) + 2,
                  _rects.begin() + static_cast<std::ptrdiff_t>(_count),
                  _rects.begin() + static_cast<std::ptrdiff_t>(best) + 1);
        --_count;
    }
}

std::int64_t FrameDamage::Area() const {
    if (_whole) {
        return static_cast<std::int64_t>(_width) * _height;
    }
    std::int64_t area = 0;
    for (std::size_t i = 0; i < _count; ++i) {
        area += AreaOf(_rects[i]);
    }
    return area;
}

}  // namespace platform::desktop
