#include "platform/desktop/ScaledCopies.h"

#include <algorithm>

namespace platform::desktop {

namespace {
bool Same(SDL_Rect a, SDL_Rect b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool Same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
}  // namespace

ScaledCopies::~ScaledCopies() { Clear(); }

void ScaledCopies::Clear() {
    for (const Piece& p : _pieces) {
        if (p.texture != nullptr) {
            SDL_DestroyTexture(p.texture);
        }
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

void ScaledCopies::Drop(std::size_t index) {
    Piece& p = _pieces[index];
    if (p.texture != nullptr) {
        SDL_DestroyTexture(p.texture);
        _pixels -= static_cast<std::int64_t>(p.width) * p.height;
    }
    p = _pieces.back();
    _pieces.pop_back();
}

bool ScaledCopies::Draw(SDL_Texture* texture, SDL_Rect source, SDL_Rect destination,
                        SDL_Color tint) {
    if (destination.w <= 0 || destination.h <= 0 || source.w <= 0 || source.h <= 0) {
        return false;
    }
    Piece* piece = nullptr;
    for (Piece& p : _pieces) {
        if (p.from == texture && p.width == destination.w && p.height == destination.h &&
            Same(p.source, source) && Same(p.tint, tint)) {
            piece = &p;
            break;
        }
    }
    if (piece == nullptr) {
        if (_pieces.size() < kMaxPieces) {
            Piece& p = _pieces.emplace_back();
            p.from = texture;
            p.source = source;
            p.width = destination.w;
            p.height = destination.h;
            p.tint = tint;
            p.lastFrame = _frame;
        }
        return false;
    }
    const bool running = piece->lastFrame + 1 >= _frame;
    piece->lastFrame = _frame;
    if (piece->texture == nullptr && (piece->failed || !running || !Make(*piece))) {
        return false;
    }
    SDL_RenderCopy(_renderer, piece->texture, nullptr, &destination);
    return true;
}

bool ScaledCopies::Make(Piece& piece) {
    const std::int64_t pixels = static_cast<std::int64_t>(piece.width) * piece.height;
    if (_pixels + pixels > kMaxPixels) {
        return false;
    }
    SDL_Texture* copy = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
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
    SDL_RenderClear(_renderer);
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

    // All opaque (a photo-like backdrop): copied without blending, as fast as a fill.
    _readBack.resize(static_cast<std::size_t>(pixels));
    bool opaque = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                       _readBack.data(), piece.width * 4) == 0;
    opaque = opaque && std::all_of(_readBack.begin(), _readBack.end(),
                                   [](std::uint32_t p) { return (p >> 24) == 255; });
    SDL_SetTextureBlendMode(copy, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);

    SDL_SetRenderTarget(_renderer, previous);
    SDL_RenderSetViewport(_renderer, &viewport);
    SDL_RenderSetClipRect(_renderer, clipped ? &clip : nullptr);
    piece.texture = copy;
    _pixels += pixels;
    return true;
}

}  // namespace platform::desktop
