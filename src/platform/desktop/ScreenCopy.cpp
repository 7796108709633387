#include "platform/desktop/ScreenCopy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/SurfaceCompositor.h"

namespace platform::desktop {

namespace {
constexpr unsigned kTexture2d = 0x0DE1;  // GL_TEXTURE_2D
}  // namespace

ScreenCopy::ScreenCopy(SDL_Renderer* renderer) : _renderer(renderer) {
    SDL_RendererInfo info{};
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        SDL_GL_GetCurrentContext() == nullptr) {
        return;
    }
    // SDL's GL renderer falls back to rectangle textures, or ones of a power of two, where
    // the driver has no textures of any size; a copy into those would need their own sums.
    const bool gl = std::strcmp(info.name, "opengl") == 0 &&
                    SDL_GL_ExtensionSupported("GL_ARB_texture_non_power_of_two") == SDL_TRUE;
    const bool es2 = std::strcmp(info.name, "opengles2") == 0;
    // A format whose texels GL holds in their own order: SDL's ES 2 renderer keeps ARGB
    // pixels as RGBA bytes and swaps them as it draws, which would swap what GL copies in.
    _format = es2 ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_ARGB8888;
    if (gl || es2) {
        _copy = reinterpret_cast<CopyTexSubImage>(SDL_GL_GetProcAddress("glCopyTexSubImage2D"));
    }
    int width = 0;
    int height = 0;
    if (_copy != nullptr && SDL_GetRendererOutputSize(renderer, &width, &height) == 0 &&
        width > 0 && height > 0) {
        // Its texture made and drawn once now: the first draw of a kind makes Mesa's llvmpipe
        // compile its shaders, 60 ms on the screen in the middle of a glide otherwise.
        ThroughTexture({0, 0, 1, 1}, {0, 0}, width, height);
    }
    if (gl) {
        // The screen onto itself, where the driver has it (GL 3.0, or framebuffer objects).
        _isEnabled = reinterpret_cast<IsEnabled>(SDL_GL_GetProcAddress("glIsEnabled"));
        _enable = reinterpret_cast<Toggle>(SDL_GL_GetProcAddress("glEnable"));
        _disable = reinterpret_cast<Toggle>(SDL_GL_GetProcAddress("glDisable"));
        if (_isEnabled != nullptr && _enable != nullptr && _disable != nullptr) {
            _blit = reinterpret_cast<BlitFramebuffer>(SDL_GL_GetProcAddress("glBlitFramebuffer"));
        }
    }
}

ScreenCopy::~ScreenCopy() {
    if (_texture != nullptr) {
        SDL_DestroyTexture(_texture);
    }
}

bool ScreenCopy::Move(SDL_Rect to, SDL_Point by) {
    int width = 0;
    int height = 0;
    if (_copy == nullptr || SDL_GetRendererOutputSize(_renderer, &width, &height) != 0 ||
        !Within(to, width, height) ||
        !Within({to.x - by.x, to.y - by.y, to.w, to.h}, width, height)) {
        return false;
    }
    // Along one axis, in bands each a move long, when they are few: a band is a call with a
    // cost of its own (about 4 us on Mesa's llvmpipe), and the two copies of the texture's
    // way cost 1 to 1.5 ms each at 1080x1920.
    constexpr int kMostBands = 256;
    const int bands = by.y != 0 ? (to.h + std::abs(by.y) - 1) / std::abs(by.y)
                                : (to.w + std::abs(by.x) - 1) / std::abs(by.x);
    if (_blit != nullptr && (by.x == 0 || by.y == 0) && bands <= kMostBands) {
        Blit(to, by, height);
        return true;
    }
    return ThroughTexture(to, by, width, height);
}

bool ScreenCopy::ThroughTexture(const SDL_Rect& to, SDL_Point by, int width, int height) {
    if (_texture == nullptr || _width < width || _height < height) {
        if (_texture != nullptr) {
            SDL_DestroyTexture(_texture);
        }
        _texture = SDL_CreateTexture(_renderer, _format, SDL_TEXTUREACCESS_STATIC, width, height);
        if (_texture == nullptr) {
            _copy = nullptr;  // not tried again
            return false;
        }
        _width = width;
        _height = height;
        SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(_texture, SDL_ScaleModeNearest);
    }
    SDL_RenderFlush(_renderer);  // what was drawn, into the buffer first
    if (SDL_GL_BindTexture(_texture, nullptr, nullptr) != 0) {
        return false;
    }
    // GL counts rows from the bottom: the texture holds the rows upside down.
    const SDL_Rect from{to.x - by.x, to.y - by.y, to.w, to.h};
    _copy(kTexture2d, 0, 0, 0, from.x, height - from.y - from.h, from.w, from.h);
    SDL_GL_UnbindTexture(_texture);
    const SDL_Rect part{0, 0, to.w, to.h};
    return SDL_RenderCopyEx(_renderer, _texture, &part, &to, 0.0, nullptr, SDL_FLIP_VERTICAL) == 0;
}

void ScreenCopy::Blit(const SDL_Rect& to, SDL_Point by, int height) {
    constexpr unsigned kScissor = 0x0C11;    // GL_SCISSOR_TEST
    constexpr unsigned kColourBit = 0x4000;  // GL_COLOR_BUFFER_BIT
    constexpr unsigned kNearest = 0x2600;    // GL_NEAREST
    SDL_RenderFlush(_renderer);
    // A blit is cut by the scissor, which SDL may have left on from the last clipped draw; it
    // is put back as SDL believes it to be.
    const bool scissor = _isEnabled(kScissor) != 0;
    if (scissor) {
        _disable(kScissor);
    }
    // GL counts rows from the bottom.
    auto copy = [&](int x, int y, int w, int h) {  // a rect of `to`, y down
        const int fromX = x - by.x;
        const int fromY = y - by.y;
        _blit(fromX, height - fromY - h, fromX + w, height - fromY, x, height - y - h, x + w,
              height - y, kColourBit, kNearest);
    };
    if (by.y != 0) {
        const int band = std::abs(by.y);
        // Moving up, the top band first: its source lies below, untouched yet.
        if (by.y < 0) {
            for (int y = to.y; y < to.y + to.h; y += band) {
                copy(to.x, y, to.w, std::min(band, to.y + to.h - y));
            }
        } else {
            for (int y = to.y + to.h; y > to.y; y -= band) {
                const int h = std::min(band, y - to.y);
                copy(to.x, y - h, to.w, h);
            }
        }
    } else {
        const int band = std::abs(by.x);
        if (by.x < 0) {
            for (int x = to.x; x < to.x + to.w; x += band) {
                copy(x, to.y, std::min(band, to.x + to.w - x), to.h);
            }
        } else {
            for (int x = to.x + to.w; x > to.x; x -= band) {
                const int w = std::min(band, x - to.x);
                copy(x - w, to.y, w, to.h);
            }
        }
    }
    if (scissor) {
        _enable(kScissor);
    }
}

}  // namespace platform::desktop
