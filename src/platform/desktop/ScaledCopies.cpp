#include "platform/desktop/ScaledCopies.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform::desktop {

namespace {
// The largest middle of the picture that is all opaque, found by moving in whichever side still
// has a pixel that is not; empty when there is none.
SDL_Rect OpaqueMiddle(const std::vector<std::uint32_t>& pixels, int width, int height) {
    auto opaque = [&](int x, int y) {
        return (pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)] >>
                24) == 255;
    };
    int x0 = 0;
    int y0 = 0;
    int x1 = width;
    int y1 = height;
    bool moved = true;
    while (moved && x0 < x1 && y0 < y1) {
        moved = false;
        for (int x = x0; x < x1; ++x) {
            if (!opaque(x, y0)) {
                ++y0;
                moved = true;
                break;
            }
        }
        for (int x = x0; x < x1 && y0 < y1; ++x) {
            if (!opaque(x, y1 - 1)) {
                --y1;
                moved = true;
                break;
            }
        }
        for (int y = y0; y < y1 && x0 < x1; ++y) {
            if (!opaque(x0, y)) {
                ++x0;
                moved = true;
                break;
            }
        }
        for (int y = y0; y < y1 && x0 < x1; ++y) {
            if (!opaque(x1 - 1, y)) {
                --x1;
                moved = true;
                break;
            }
        }
    }
    if (x0 >= x1 || y0 >= y1) {
        return {0, 0, 0, 0};
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Same(SDL_Rect a, SDL_Rect b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
bool Same(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
}  // namespace

ScaledCopies::~ScaledCopies() {
    Clear();
}

void ScaledCopies::Clear() {
    for (const Piece& p : _pieces) {
        if (p.texture != nullptr) {
            SDL_DestroyTexture(p.texture);
        }
    }
    _free.clear();
    if (!_arena.empty()) {
        _free.push_back({0, _arena.size()});
    }
    _pieces.clear();
    _pixels = 0;
}

void ScaledCopies::NextFrame() {
    ++_frame;
    for (std::size_t i = 0; i < _pieces.size();) {
        if (_pieces[i].lastFrame + kKeptFrames < _frame) {
            Drop(i);
        } else {
            ++i;
        }
    }
}

void ScaledCopies::KeepUndamaged(std::span<const SDL_Rect> damage) {
    for (Piece& p : _pieces) {
        if (!p.pixels.Valid() || p.lastFrame + 1 != _frame) {
            continue;  // not on the screen's surface, or not on it in the last frame
        }
        bool damaged = false;
        for (const SDL_Rect& d : damage) {
            damaged = damaged || SDL_HasIntersection(&d, &p.shownAt) == SDL_TRUE;
        }
        if (!damaged) {
            p.lastFrame = _frame;
        }
    }
}

void ScaledCopies::Drop(std::size_t index) {
    Piece& p = _pieces[index];
    if (p.pixels.Valid()) {
        p.pixels.Reset();
        Release(p.span);
    }
    if (p.texture != nullptr) {
        SDL_DestroyTexture(p.texture);
        _pixels -= static_cast<std::int64_t>(p.width) * p.height;
    }
    p = std::move(_pieces.back());
    _pieces.pop_back();
}

ScaledCopies::Piece* ScaledCopies::Find(SDL_Texture* from, SDL_Rect source, int width, int height,
                                        SDL_Color tint) {
    Piece* piece = nullptr;
    for (Piece& p : _pieces) {
        if (p.from == from && p.width == width && p.height == height && Same(p.source, source) &&
            Same(p.tint, tint)) {
            piece = &p;
            break;
        }
    }
    if (piece == nullptr) {
        if (_pieces.size() < kMaxPieces) {
            Piece& p = _pieces.emplace_back();
            p.from = from;
            p.source = source;
            p.width = width;
            p.height = height;
            p.tint = tint;
            p.lastFrame = _frame;
        }
        return nullptr;
    }
    const bool running = piece->lastFrame + 1 >= _frame;
    piece->lastFrame = _frame;
    if (!piece->made && (piece->failed || !running || !Make(*piece))) {
        return nullptr;
    }
    return piece;
}

bool ScaledCopies::Draw(SDL_Texture* texture, SDL_Rect source, SDL_Rect destination,
                        SDL_Color tint) {
    if (destination.w <= 0 || destination.h <= 0 || source.w <= 0 || source.h <= 0) {
        return false;
    }
    Piece* piece = Find(texture, source, destination.w, destination.h, tint);
    if (piece == nullptr) {
        return false;
    }
    if (!Show(*piece, destination)) {
        return false;
    }
    piece->shownAt = destination;
    return true;
}

bool ScaledCopies::Fill(SDL_Rect destination, SDL_Color color) {
    if (destination.w <= 0 || destination.h <= 0) {
        return false;
    }
    const Piece* piece = Find(nullptr, SDL_Rect{}, destination.w, destination.h, color);
    if (piece == nullptr) {
        return false;
    }
    return Show(*piece, destination);
}

bool ScaledCopies::Show(const Piece& piece, SDL_Rect destination) {
    if (piece.pixels.Valid() && _direct.Ready()) {
        _direct.Over(piece.pixels, SDL_Rect{0, 0, piece.width, piece.height}, destination);
        return true;
    }
    if (piece.texture == nullptr) {
        return false;
    }
    ++_sdlShows;
    const SDL_Rect& o = piece.opaque;
    if (o.w <= 0 || o.h <= 0) {
        SDL_SetTextureBlendMode(piece.texture, SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(_renderer, piece.texture, nullptr, &destination);
        return true;
    }
    // The opaque middle as a plain copy, the rim around it blended.
    SDL_SetTextureBlendMode(piece.texture, SDL_BLENDMODE_NONE);
    const SDL_Rect middle{destination.x + o.x, destination.y + o.y, o.w, o.h};
    SDL_RenderCopy(_renderer, piece.texture, &o, &middle);
    SDL_SetTextureBlendMode(piece.texture, SDL_BLENDMODE_BLEND);
    const int w = piece.width;
    const int h = piece.height;
    const std::array<SDL_Rect, 4> rim{
        SDL_Rect{0, 0, w, o.y}, SDL_Rect{0, o.y + o.h, w, h - o.y - o.h},
        SDL_Rect{0, o.y, o.x, o.h}, SDL_Rect{o.x + o.w, o.y, w - o.x - o.w, o.h}};
    for (const SDL_Rect& r : rim) {
        if (r.w > 0 && r.h > 0) {
            const SDL_Rect to{destination.x + r.x, destination.y + r.y, r.w, r.h};
            SDL_RenderCopy(_renderer, piece.texture, &r, &to);
        }
    }
    return true;
}

bool ScaledCopies::Make(Piece& piece) {
    const std::int64_t pixels = static_cast<std::int64_t>(piece.width) * piece.height;
    if (_pixels + pixels > kMaxPixels) {
        return false;
    }
    // A fill is one colour without an alpha channel, shown with its alpha as the texture's:
    // SDL blends that faster again than a copy with alpha in every pixel.
    const bool fill = piece.from == nullptr;
    // Pixels on the CPU only for a copy drawn onto the screen's surface, not into a target;
    // from art with pixels on the CPU, pixman makes the copy there alone, several times cheaper
    // than SDL making a texture and reading it back.
    const bool onSurface = _direct.Ready();
    const PixelImage* art = fill ? nullptr : SurfaceCompositor::PixelsOf(piece.from);
    if (onSurface && art != nullptr && KeepPixels(piece, art)) {
        piece.made = true;
        return true;
    }
    SDL_Texture* copy =
        SDL_CreateTexture(_renderer, fill ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888,
                          SDL_TEXTUREACCESS_TARGET, piece.width, piece.height);
    if (copy == nullptr) {
        piece.failed = true;  // drawn as before, and not asked for again
        return false;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    SDL_Rect viewport;
    SDL_RenderGetViewport(_renderer, &viewport);
    SDL_Rect clip;
    SDL_RenderGetClipRect(_renderer, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(_renderer) == SDL_TRUE;

    SDL_SetRenderTarget(_renderer, copy);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
    if (fill) {
        SDL_SetRenderDrawColor(_renderer, piece.tint.r, piece.tint.g, piece.tint.b, 255);
        SDL_SetTextureAlphaMod(copy, piece.tint.a);
    }
    SDL_RenderClear(_renderer);
    if (!fill) {
        CopyInto(piece);
    }
    // The opaque middle, shrunk from the edges while a side has a pixel that lets through.
    _readBack.resize(static_cast<std::size_t>(pixels));
    SDL_Rect o{0, 0, 0, 0};
    if (!fill && SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                      _readBack.data(), piece.width * 4) == 0) {
        o = OpaqueMiddle(_readBack, piece.width, piece.height);
        if (onSurface) {
            KeepPixels(piece, nullptr);
        }
    }
    piece.opaque = o;

    SDL_SetRenderTarget(_renderer, previous);
    SDL_RenderSetViewport(_renderer, &viewport);
    SDL_RenderSetClipRect(_renderer, clipped ? &clip : nullptr);
    piece.texture = copy;
    piece.made = true;
    _pixels += pixels;
    return true;
}

bool ScaledCopies::KeepPixels(Piece& piece, const PixelImage* art) {
    const auto pixels =
        static_cast<std::size_t>(piece.width) * static_cast<std::size_t>(piece.height);
    if (_arena.empty()) {
        _arena.assign(kArenaPixels, 0u);  // once, at the first copy drawn onto the screen
        _free.push_back({0, _arena.size()});
    }
    // The first free span that holds it; none: the copy is shown through SDL.
    for (std::size_t i = 0; i < _free.size(); ++i) {
        Span& f = _free[i];
        if (f.length < pixels) {
            continue;
        }
        const Span taken{f.offset, pixels};
        if (!piece.pixels.Borrow(PIXMAN_a8r8g8b8, piece.width, piece.height,
                                 _arena.data() + taken.offset, piece.width * 4)) {
            return false;
        }
        // Made by pixman from the art's own pixels, exactly as it draws the art stretched and
        // tinted: the copy then shows the same pixels, whenever it is made.
        if (art != nullptr && !_direct.Render(*art, piece.source, piece.tint, piece.pixels)) {
            piece.pixels.Reset();
            return false;
        }
        f.offset += pixels;
        f.length -= pixels;
        if (f.length == 0) {
            _free.erase(_free.begin() + static_cast<std::ptrdiff_t>(i));
        }
        piece.span = taken;
        if (art == nullptr) {
            piece.pixels.Store(SDL_Rect{0, 0, piece.width, piece.height}, _readBack.data(),
                               piece.width * 4);
            ++_inexact;
        }
        return true;
    }
    return false;
}

void ScaledCopies::Release(Span span) {
    // Kept in order and joined with its neighbours, so freed room is found again whole.
    auto at = std::lower_bound(_free.begin(), _free.end(), span,
                               [](const Span& a, const Span& b) { return a.offset < b.offset; });
    at = _free.insert(at, span);
    if (at + 1 != _free.end() && at->offset + at->length == (at + 1)->offset) {
        at->length += (at + 1)->length;
        _free.erase(at + 1);
    }
    if (at != _free.begin() && (at - 1)->offset + (at - 1)->length == at->offset) {
        (at - 1)->length += at->length;
        _free.erase(at);
    }
}

void ScaledCopies::CopyInto(const Piece& piece) {
    // Stretched and tinted as the blended copy would, but written as they come: the copy then
    // blends exactly what the stretched one would have.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    Uint8 r = 255;
    Uint8 g = 255;
    Uint8 b = 255;
    Uint8 a = 255;
    SDL_GetTextureBlendMode(piece.from, &mode);
    SDL_GetTextureColorMod(piece.from, &r, &g, &b);
    SDL_GetTextureAlphaMod(piece.from, &a);
    SDL_SetTextureBlendMode(piece.from, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(piece.from, piece.tint.r, piece.tint.g, piece.tint.b);
    SDL_SetTextureAlphaMod(piece.from, piece.tint.a);
    SDL_RenderCopy(_renderer, piece.from, &piece.source, nullptr);
    SDL_SetTextureBlendMode(piece.from, mode);
    SDL_SetTextureColorMod(piece.from, r, g, b);
    SDL_SetTextureAlphaMod(piece.from, a);
}

}  // namespace platform::desktop
