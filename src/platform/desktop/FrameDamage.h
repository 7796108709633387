#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/desktop/TileCover.h"

namespace platform::desktop {

// Where a frame differs from the last one drawn on the same screen, as a few rects to draw
// again. Each frame lists what it draws as marks (screen bounds and a signature of everything
// the pixels depend on) in drawing order, one list per layer; a mark that differs from the
// last frame's at its place, or has none there, damages both its bounds and the old ones. A
// change of the frame's whole look (its size, the shake, what it is drawn on) damages it all.
// A scroll view's content that moved as one by whole pixels is moved on the screen instead of
// drawn again: only what it uncovers and what changed besides are damaged.
// Storage is made up front: a frame with more marks than that is drawn whole, never grown.
class FrameDamage {
public:
    // Scrolled: what a scroll view holds, which moves together (see Scrolls).
    enum class Layer : std::uint8_t { Sky, World, Particles, Ui, Scrolled };

    FrameDamage();

    // A new frame of `width`×`height` pixels whose look as a whole is `whole`, drawn over the
    // pixels of the frame `age` frames back (1: the last one; 0: nothing known, drawn whole).
    // Over an older frame, what changed in the frames since is drawn again too.
    void Begin(int width, int height, std::uint64_t whole, int age = 1);
    // What is drawn in a layer, in order: its bounds (pixels, y down) and signature.
    void Add(Layer layer, SDL_Rect bounds, std::uint64_t signature);
    // What a scroll view holds: as Add, and which thing it is (the same from frame to frame)
    // and where it is (y down, in fractional pixels), which its signature leaves out.
    void AddScrolled(SDL_Rect bounds, std::uint64_t signature, std::uint64_t key,
                     SDL_FPoint origin);
    // The scrolled marks lie inside `view` (pixels, y down), where nothing of them shows
    // beyond. When every one of them that is still there and unchanged has moved by the same
    // whole pixels since the last frame, in the same view, the frame moves the view's pixels
    // so (see Shift) instead of drawing them again.
    void Scrolls(SDL_Rect view) { _view = view; }
    // Pixels drawn afresh every frame, whose content is not followed (a render texture's):
    // damaged in this frame and in the next, where they may be gone.
    void AddChanging(SDL_Rect bounds);
    // The frame must be drawn whole (something it cannot follow).
    void DrawWhole() { _whole = _changedWhole = true; }
    // Compares with the last frame: then Whole() or Rects(), at most `maxRects` of them, made
    // from `tile`-pixel tiles; neighbours whose union adds fewer than `mergeBelow` pixels are
    // one (a rect is a pass over the frame, which has a cost of its own). Damage over more
    // than `wholeShare` of the screen is the whole.
    void Finish(std::size_t maxRects, int tile, double wholeShare, std::int64_t mergeBelow = 0);
    // The next frame is drawn whole whatever it holds (what was drawn may be gone).
    void Forget() { _forgotten = true; }

    [[nodiscard]] bool Whole() const { return _whole; }
    // Whether the frame starts by moving pixels of the view by `by`, before its rects are
    // drawn: those of `to` less `by` into `to`, the view on the screen less the edge the move
    // leaves. False when it is drawn whole.
    [[nodiscard]] bool Shift(SDL_Rect& to, SDL_Point& by) const;
    [[nodiscard]] std::span<const SDL_Rect> Rects() const { return {_rects.data(), _count}; }
    // The pixels the rects cover (all of them when whole).
    [[nodiscard]] std::int64_t Area() const;

private:
    struct Mark {
        SDL_Rect bounds;
        std::uint64_t signature;
        std::uint64_t key = 0;
        SDL_FPoint origin{};
    };
    static constexpr std::size_t kLayers = 5;
    static constexpr std::size_t kMarks = 4096;
    static constexpr std::size_t kMostRects = 64;
    static constexpr int kHistory = 3;  // frames whose own damage is kept: ages up to 4
    struct Damage {
        std::array<SDL_Rect, kMostRects> rects{};
        std::size_t count = 0;
        bool whole = true;  // its change was the whole screen: the rects do not say it
    };

    // Appends to a list made room for up front; past its room the frame is drawn whole.
    template <typename T>
    void Keep(std::vector<T>& list, T item);
    // The scrolled marks of this frame and the last told apart by key, in order: f(now, last)
    // for each pair, f(now, nullptr) for one that came and f(nullptr, last) for one that went.
    template <typename F>
    void MatchByKey(F f) const;
    // The whole-pixel move of the scrolled marks since the last frame, if they all agree.
    [[nodiscard]] bool FindShift(SDL_Point& by) const;
    // Marks unlike the last frame's at their place in their layer (what the view holds is told
    // apart by key instead when it moved), and what the screen's pixels no longer show.
    void MarkByPlace();
    // What a frame that moves the view's pixels by `_shift` uncovers, and the view's own marks
    // that did not move so.
    void MarkShifted();
    // The tiles' rects into `_rects`, at most kMostRects of them.
    void TakeTiles();
    // Merges the two neighbouring rects whose union adds the least while more than `maxRects`
    // are left or it adds fewer than `mergeBelow` pixels.
    void Reduce(std::size_t maxRects, std::int64_t mergeBelow);

    int _width = 0;
    int _height = 0;
    std::uint64_t _lastLook = 0;
    bool _whole = true;
    bool _forgotten = true;
    std::array<std::vector<Mark>, kLayers> _now;
    std::array<std::vector<Mark>, kLayers> _last;
    std::vector<SDL_Rect> _changing;
    std::vector<SDL_Rect> _lastChanging;
    TileCover _tiles;
    int _tile = 0;
    int _tilesWidth = 0;
    int _tilesHeight = 0;
    std::array<SDL_Rect, kMostRects> _rects{};
    std::size_t _count = 0;
    int _age = 1;
    SDL_Rect _view{};
    SDL_Rect _lastView{};
    SDL_Point _shift{};
    SDL_Rect _moveTo{};  // where the moved pixels land
    bool _shifted = false;
    bool _changedWhole = true;             // this frame's own change is the whole (not its age's)
    Damage _own;                           // this frame's own damage, against the last frame
    std::array<Damage, kHistory> _past{};  // the last frames' own, newest first
};

}  // namespace platform::desktop
