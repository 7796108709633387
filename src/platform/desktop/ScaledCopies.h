#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/desktop/SurfaceCompositor.h"

namespace platform::desktop {

// For SDL's software renderer: pieces of textures copied at exactly the size and tint they are
// drawn at, so drawing them again is a plain blended copy. A stretched or tinted copy costs it
// several times more per pixel, and a smoothed stretch with blending also takes a buffer of its
// own each time. A piece is made once it has been drawn in two frames running (a tween that
// changes its size every frame makes none), kept while it is drawn, and dropped a second after
// it was last drawn. A piece whose every pixel is opaque is copied without blending. A piece
// keeps its pixels premultiplied on the CPU too, and onto the screen's surface it is drawn
// from those with pixman.
class ScaledCopies {
public:
    ScaledCopies(SDL_Renderer* renderer, SurfaceCompositor& direct)
        : _renderer(renderer), _direct(direct) {
        _pieces.reserve(kMaxPieces);
        _free.reserve(kMaxPieces + 1);
    }
    ~ScaledCopies();
    ScaledCopies(const ScaledCopies&) = delete;
    ScaledCopies& operator=(const ScaledCopies&) = delete;

    // Ages what was not drawn; call once per frame.
    void NextFrame();
    // Draws `source` of `texture`, stretched over `destination` and tinted by `tint`, from its
    // copy; false when there is none yet (the caller draws it as it would have).
    bool Draw(SDL_Texture* texture, SDL_Rect source, SDL_Rect destination, SDL_Color tint);

    // A translucent rect of one colour from a texture of it: SDL's software renderer blends a
    // fill pixel by pixel several times slower than it blends a copy. False as for Draw.
    bool Fill(SDL_Rect destination, SDL_Color color);
    // Forgets every copy: the textures they were made from may be gone.
    void Clear();
    // A frame drawn only inside `damage` leaves the rest of the screen as it was: a copy last
    // shown there is still on it, so it is kept as if drawn.
    void KeepUndamaged(std::span<const SDL_Rect> damage);
    [[nodiscard]] std::size_t Count() const { return _pieces.size(); }
    // Copies made so far for the screen's surface whose pixels are SDL's stretch, not
    // pixman's (art without pixels on the CPU): drawn from them, a piece looks a little other
    // than drawn straight.
    [[nodiscard]] std::uint64_t Inexact() const { return _inexact; }
    // Copies shown through SDL so far (no CPU pixels, or not onto the screen's surface).
    [[nodiscard]] std::uint64_t SdlShows() const { return _sdlShows; }

private:
    struct Piece {
        bool made = false;               // false: seen once, not made yet
        SDL_Texture* texture = nullptr;  // the copy for SDL; none when pixman made it alone
        SDL_Texture* from = nullptr;
        SDL_Rect source{};
        int width = 0;
        int height = 0;
        SDL_Color tint{};
        std::uint64_t lastFrame = 0;
        bool failed = false;
        SDL_Rect opaque{};   // in the copy: every pixel there is opaque, so copied unblended
        SDL_Rect shownAt{};  // where it was last drawn
        PixelImage pixels;   // the copy on the CPU, premultiplied, in the arena; not for a fill
        struct {
            std::size_t offset = 0;
            std::size_t length = 0;
        } span;
    };
    using Span = decltype(Piece::span);
    static constexpr std::size_t kMaxPieces = 256;
    static constexpr std::int64_t kMaxPixels = 16 * 1024 * 1024;
    static constexpr std::uint64_t kKeptFrames = 60;

    // The piece of this key, made when it has been asked for in two frames running; nullptr
    // while it is not (yet).
    Piece* Find(SDL_Texture* from, SDL_Rect source, int width, int height, SDL_Color tint);
    bool Make(Piece& piece);
    void CopyInto(const Piece& piece);
    // The read-back premultiplied into the piece's CPU pixels, when the arena has room.
    // The piece's CPU pixels, in the arena when it has room: made by pixman from `art`, else
    // from the read-back. False when there is no room or pixman could not.
    bool KeepPixels(Piece& piece, const PixelImage* art);
    void Release(Span span);
    // False when it cannot be shown here (made for the screen's surface alone).
    bool Show(const Piece& piece, SDL_Rect destination);
    void Drop(std::size_t index);

    SDL_Renderer* _renderer;
    SurfaceCompositor& _direct;
    std::vector<Piece> _pieces;
    // The copies' CPU pixels, in one buffer made once, so a copy made mid-play allocates no
    // pixels; its free spans in order.
    std::vector<std::uint32_t> _arena;
    std::vector<Span> _free;
    static constexpr std::size_t kArenaPixels = 8 * 1024 * 1024;
    std::vector<std::uint32_t> _readBack;
    std::int64_t _pixels = 0;
    std::uint64_t _frame = 0;
    std::uint64_t _inexact = 0;
    std::uint64_t _sdlShows = 0;
};

}  // namespace platform::desktop
