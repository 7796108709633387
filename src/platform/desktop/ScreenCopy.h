#pragma once

#include <SDL.h>

namespace platform::desktop {

// Moves a rect of a GL renderer's screen as it is, for a screen whose pixels outlive a swap:
// the back buffer blitted onto itself in bands whose sources are not yet written over, or,
// where GL has no blit or the bands would be many, copied out into a texture of its own that
// is drawn back, moved, unblended and unfiltered. For SDL's OpenGL and OpenGL ES 2
// renderers, whose textures are plain 2D ones; elsewhere it is not available.
class ScreenCopy {
public:
    explicit ScreenCopy(SDL_Renderer* renderer);
    ~ScreenCopy();
    ScreenCopy(const ScreenCopy&) = delete;
    ScreenCopy& operator=(const ScreenCopy&) = delete;

    [[nodiscard]] bool Available() const { return _copy != nullptr; }
    // The pixels of `to` less `by` into `to` (y down); false when nothing was moved (either
    // rect beyond the screen). The renderer draws on the screen, with no clip.
    bool Move(SDL_Rect to, SDL_Point by);

private:
    using CopyTexSubImage = void (*)(unsigned target, int level, int xoffset, int yoffset, int x,
                                     int y, int width, int height);
    using BlitFramebuffer = void (*)(int x0, int y0, int x1, int y1, int toX0, int toY0, int toX1,
                                     int toY1, unsigned mask, unsigned filter);
    using IsEnabled = unsigned char (*)(unsigned capability);
    using Toggle = void (*)(unsigned capability);
    // `to` (y down, on a screen `height` tall) from where it is less `by`, in bands of the
    // screen onto itself along the one axis it moves, each band's source not yet written over.
    void Blit(const SDL_Rect& to, SDL_Point by, int height);
    // The same through the texture, on a screen `width`×`height`.
    bool ThroughTexture(const SDL_Rect& to, SDL_Point by, int width, int height);

    SDL_Renderer* _renderer;
    CopyTexSubImage _copy = nullptr;
    BlitFramebuffer _blit = nullptr;
    IsEnabled _isEnabled = nullptr;
    Toggle _enable = nullptr;
    Toggle _disable = nullptr;
    Uint32 _format = SDL_PIXELFORMAT_ARGB8888;
    SDL_Texture* _texture = nullptr;  // as large as the screen
    int _width = 0;
    int _height = 0;
};

}  // namespace platform::desktop
