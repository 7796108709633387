#include "platform/desktop/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

SDL_Rect Moved(SDL_Rect r, SDL_Point by) {
    return {r.x + by.x, r.y + by.y, r.w, r.h};
}

SDL_Rect Inside(const SDL_Rect& r, const SDL_Rect& view) {
    SDL_Rect part;
    return SDL_IntersectRect(&r, &view, &part) == SDL_TRUE ? part : SDL_Rect{0, 0, 0, 0};
}

// A scroll view's marks are told apart by key. The next of `key` in `last` from `from`, looked
// for a little way ahead (what scrolled out leaves gaps of a few), or last.size().
template <typename M>
std::size_t FindKey(const std::vector<M>& last, std::size_t from, std::uint64_t key) {
    constexpr std::size_t kAhead = 64;
    const std::size_t end = std::min(last.size(), from + kAhead);
    for (std::size_t k = from; k < end; ++k) {
        if (last[k].key == key) {
            return k;
        }
    }
    return last.size();
}

// Moves of the scrolled marks agree when within this of each other and of whole pixels: the
// positions of one frame and the next differ by float rounding, not by a visible amount.
constexpr float kShiftSlack = 1.0f / 64.0f;

constexpr std::size_t kScrolled = static_cast<std::size_t>(FrameDamage::Layer::Scrolled);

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
    _lastView = _view;
    _view = SDL_Rect{0, 0, 0, 0};
    _shifted = false;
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

void FrameDamage::AddScrolled(SDL_Rect bounds, std::uint64_t signature, std::uint64_t key,
                              SDL_FPoint origin) {
    Keep(_now[kScrolled], Mark{bounds, signature, key, origin});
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
    // Moved over an older frame, the pixels would move from the wrong place.
    _shifted = _age == 1 && FindShift(_shift);
    MarkByPlace();
    if (_shifted) {
        MarkShifted();
    }
    _tiles.Merge();
    std::int64_t drawn = _tiles.Area();
    // This frame's own damage is kept for frames drawn over older pixels, even when this one
    // is drawn whole.
    TakeTiles();
    if (_shifted) {
        // All of the view changed, though little of it is drawn: so it is for a frame drawn
        // over an older one.
        const std::array<SDL_Rect, kMostRects> drawn = _rects;
        const std::size_t count = _count;
        _tiles.Mark(_view);
        _tiles.Merge();
        TakeTiles();
        _own.count = _count;
        std::copy_n(_rects.begin(), _count, _own.rects.begin());
        _rects = drawn;
        _count = count;
    } else {
        _own.count = _count;
        std::copy_n(_rects.begin(), _count, _own.rects.begin());
    }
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
        drawn = _tiles.Area();
        TakeTiles();
    }
    const auto screen = static_cast<double>(_width) * _height;
    if (static_cast<double>(drawn) > wholeShare * screen) {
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

bool FrameDamage::Shift(SDL_Rect& to, SDL_Point& by) const {
    to = _moveTo;
    by = _shift;
    return _shifted && !_whole && to.w > 0 && to.h > 0;
}

template <typename F>
void FrameDamage::MatchByKey(F f) const {
    const std::vector<Mark>& now = _now[kScrolled];
    const std::vector<Mark>& last = _last[kScrolled];
    std::size_t j = 0;
    for (const Mark& n : now) {
        const std::size_t k = FindKey(last, j, n.key);
        if (k == last.size()) {
            f(&n, nullptr);  // come into the view
            continue;
        }
        for (; j < k; ++j) {
            f(nullptr, &last[j]);  // gone
        }
        f(&n, &last[k]);
        j = k + 1;
    }
    for (; j < last.size(); ++j) {
        f(nullptr, &last[j]);
    }
}

bool FrameDamage::FindShift(SDL_Point& by) const {
    const SDL_Rect& v = _view;
    if (v.w <= 0 || v.h <= 0 || !(v == _lastView)) {
        return false;
    }
    bool found = false;
    bool agree = true;
    float dx = 0.0f;
    float dy = 0.0f;
    MatchByKey([&](const Mark* n, const Mark* l) {
        if (n == nullptr || l == nullptr || l->signature != n->signature) {
            return;  // came, went or changed: drawn again, whatever its move
        }
        const float mx = n->origin.x - l->origin.x;
        const float my = n->origin.y - l->origin.y;
        if (!found) {
            dx = mx;
            dy = my;
            found = true;
        }
        agree = agree && std::fabs(mx - dx) <= kShiftSlack && std::fabs(my - dy) <= kShiftSlack;
    });
    if (!found || !agree || std::fabs(dx - std::round(dx)) > kShiftSlack ||
        std::fabs(dy - std::round(dy)) > kShiftSlack) {
        return false;
    }
    by = {static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy))};
    return (by.x != 0 || by.y != 0) && std::abs(by.x) < v.w && std::abs(by.y) < v.h;
}

void FrameDamage::MarkByPlace() {
    const SDL_Rect& v = _view;
    // Moved with the view, anything else over it had its pixels there moved too: drawn again
    // where it is and where its pixels went.
    auto over = [&](const SDL_Rect& now, const SDL_Rect& last) {
        if (_shifted) {
            _tiles.Mark(Inside(now, v));
            _tiles.Mark(Inside(Moved(last, _shift), v));
        }
    };
    for (std::size_t layer = 0; layer < kLayers; ++layer) {
        if (_shifted && layer == kScrolled) {
            continue;  // told apart by key
        }
        const std::vector<Mark>& now = _now[layer];
        const std::vector<Mark>& last = _last[layer];
        const std::size_t n = std::max(now.size(), last.size());
        for (std::size_t i = 0; i < n; ++i) {
            const SDL_Rect a = i < now.size() ? now[i].bounds : SDL_Rect{0, 0, 0, 0};
            const SDL_Rect b = i < last.size() ? last[i].bounds : SDL_Rect{0, 0, 0, 0};
            if (i >= now.size() || i >= last.size() || now[i].signature != last[i].signature ||
                !(a == b)) {
                _tiles.Mark(a);
                _tiles.Mark(b);
            }
            over(a, b);
        }
    }
    for (const std::vector<SDL_Rect>* changing : {&_changing, &_lastChanging}) {
        for (const SDL_Rect& r : *changing) {
            _tiles.Mark(r);
            over(r, r);
        }
    }
}

void FrameDamage::MarkShifted() {
    const SDL_Rect& v = _view;
    // Of the view on the screen, the pixels that land inside it; the rest it uncovers, or
    // would take from beyond the screen, where nothing was drawn.
    const SDL_Rect screen{0, 0, _width, _height};
    SDL_Rect shown;
    _moveTo = SDL_Rect{0, 0, 0, 0};
    if (SDL_IntersectRect(&v, &screen, &shown) != SDL_TRUE) {
        return;
    }
    const int dx = _shift.x;
    const int dy = _shift.y;
    if (std::abs(dx) >= shown.w || std::abs(dy) >= shown.h) {
        _tiles.Mark(shown);
        return;
    }
    _moveTo = {shown.x + std::max(dx, 0), shown.y + std::max(dy, 0), shown.w - std::abs(dx),
               shown.h - std::abs(dy)};
    if (dy != 0) {
        _tiles.Mark({shown.x, dy > 0 ? shown.y : shown.y + shown.h + dy, shown.w, std::abs(dy)});
    }
    if (dx != 0) {
        _tiles.Mark({dx > 0 ? shown.x : shown.x + shown.w + dx, shown.y, std::abs(dx), shown.h});
    }
    // The view's own marks: one moved with the rest and unchanged is where its pixels are now;
    // any other is drawn again, where it is and where its old pixels went.
    MatchByKey([&](const Mark* n, const Mark* l) {
        const bool moved =
            n != nullptr && l != nullptr && l->signature == n->signature &&
            std::fabs(n->origin.x - l->origin.x - static_cast<float>(_shift.x)) <= kShiftSlack &&
            std::fabs(n->origin.y - l->origin.y - static_cast<float>(_shift.y)) <= kShiftSlack;
        if (moved) {
            return;
        }
        if (n != nullptr) {
            _tiles.Mark(n->bounds);
        }
        if (l != nullptr) {
            _tiles.Mark(Inside(Moved(l->bounds, _shift), v));
        }
    });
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
