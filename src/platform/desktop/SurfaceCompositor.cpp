#include "platform/desktop/SurfaceCompositor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::desktop {

namespace {

std::uint32_t Premultiplied(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    if (a == 255) {
        return argb;
    }
    auto times = [a](std::uint32_t c) {
        const std::uint32_t t = c * a + 128;
        return (t + (t >> 8)) >> 8;
    };
    return (a << 24) | (times((argb >> 16) & 0xff) << 16) | (times((argb >> 8) & 0xff) << 8) |
           times(argb & 0xff);
}

std::uint32_t Premultiplied(SDL_Color c) {
    return Premultiplied((static_cast<std::uint32_t>(c.a) << 24) |
                         (static_cast<std::uint32_t>(c.r) << 16) |
                         (static_cast<std::uint32_t>(c.g) << 8) | c.b);
}

void Unref(pixman_image_t*& image) {
    if (image != nullptr) {
        pixman_image_unref(image);
        image = nullptr;
    }
}

}  // namespace

PixelImage::~PixelImage() {
    Reset();
}

PixelImage::PixelImage(PixelImage&& other) noexcept {
    *this = std::move(other);
}

PixelImage& PixelImage::operator=(PixelImage&& other) noexcept {
    if (this != &other) {
        Reset();
        // A vector's buffer moves with it, so the views stay on their bits.
        _storage = std::move(other._storage);
        std::swap(_bits, other._bits);
        std::swap(_width, other._width);
        std::swap(_height, other._height);
        std::swap(_stride, other._stride);
        std::swap(_format, other._format);
        std::swap(_plain, other._plain);
        std::swap(_scaled, other._scaled);
    }
    return *this;
}

void PixelImage::Reset() {
    Unref(_plain);
    Unref(_scaled);
    _storage.clear();
    _storage.shrink_to_fit();
    _bits = nullptr;
    _width = 0;
    _height = 0;
    _stride = 0;
}

bool PixelImage::Allocate(pixman_format_code_t format, int width, int height) {
    Unref(_plain);
    Unref(_scaled);
    if (width <= 0 || height <= 0 || (format != PIXMAN_a8r8g8b8 && format != PIXMAN_a8)) {
        Reset();
        return false;
    }
    // pixman wants rows on whole 32-bit words.
    const int stride = format == PIXMAN_a8 ? (width + 3) & ~3 : width * 4;
    _storage.assign(static_cast<std::size_t>(stride / 4) * static_cast<std::size_t>(height), 0u);
    if (!MakeViews(format, width, height, _storage.data(), stride)) {
        Reset();
        return false;
    }
    return true;
}

bool PixelImage::Borrow(pixman_format_code_t format, int width, int height, void* bits,
                        int strideBytes) {
    if (Valid() && _storage.empty() && bits == _bits && width == _width && height == _height &&
        strideBytes == _stride && format == _format) {
        return true;
    }
    Reset();
    if (bits == nullptr || width <= 0 || height <= 0 || strideBytes % 4 != 0) {
        return false;
    }
    if (!MakeViews(format, width, height, bits, strideBytes)) {
        Reset();
        return false;
    }
    return true;
}

bool PixelImage::MakeViews(pixman_format_code_t format, int width, int height, void* bits,
                           int stride) {
    auto* words = static_cast<std::uint32_t*>(bits);
    _plain = pixman_image_create_bits(format, width, height, words, stride);
    _scaled = pixman_image_create_bits(format, width, height, words, stride);
    if (_plain == nullptr || _scaled == nullptr) {
        return false;
    }
    pixman_image_set_filter(_scaled, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    _bits = static_cast<std::uint8_t*>(bits);
    _width = width;
    _height = height;
    _stride = stride;
    _format = format;
    return true;
}

void PixelImage::Store(SDL_Rect at, const void* argb, int pitch) {
    const SDL_Rect bounds{0, 0, _width, _height};
    SDL_Rect part;
    if (!Valid() || argb == nullptr || SDL_IntersectRect(&at, &bounds, &part) != SDL_TRUE) {
        return;
    }
    const auto* from = static_cast<const std::uint8_t*>(argb);
    for (int y = 0; y < part.h; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(
                             from + static_cast<std::ptrdiff_t>(part.y - at.y + y) * pitch) +
                         (part.x - at.x);
        std::uint8_t* out = Row(part.y + y);
        if (_format == PIXMAN_a8) {
            for (int x = 0; x < part.w; ++x) {
                out[part.x + x] = static_cast<std::uint8_t>(in[x] >> 24);
            }
        } else {
            auto* words = reinterpret_cast<std::uint32_t*>(out) + part.x;
            for (int x = 0; x < part.w; ++x) {
                words[x] = Premultiplied(in[x]);
            }
        }
    }
}

SurfaceCompositor::SurfaceCompositor(SDL_Renderer* renderer) : _renderer(renderer) {
    _solid = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, &_solidBits, 4);
    _alpha = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, &_alphaBits, 4);
    _tint = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, &_tintBits, 4);
    for (pixman_image_t* image : {_solid, _alpha, _tint}) {
        if (image != nullptr) {
            pixman_image_set_repeat(image, PIXMAN_REPEAT_NORMAL);
        }
    }
    if (_tint != nullptr) {
        pixman_image_set_component_alpha(_tint, 1);
    }
}

SurfaceCompositor::~SurfaceCompositor() {
    for (View& v : _views) {
        Unref(v.image);
    }
    Unref(_screen);
    Unref(_solid);
    Unref(_alpha);
    Unref(_tint);
}

void SurfaceCompositor::SetSurface(SDL_Surface* surface) {
    pixman_format_code_t format = PIXMAN_a8r8g8b8;
    bool usable = surface != nullptr && surface->format != nullptr && _solid != nullptr &&
                  _alpha != nullptr && _tint != nullptr && !SDL_MUSTLOCK(surface) &&
                  surface->pitch % 4 == 0;
    if (usable) {
        if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
            format = PIXMAN_x8r8g8b8;
        } else {
            usable = surface->format->format == SDL_PIXELFORMAT_ARGB8888;
        }
        int w = 0;
        int h = 0;
        // Another size than SDL draws at is not the surface it draws on.
        usable = usable && SDL_GetRendererOutputSize(_renderer, &w, &h) == 0 && w == surface->w &&
                 h == surface->h;
    }
    if (!usable) {
        Unref(_screen);
        _surface = nullptr;
        _pixels = nullptr;
        return;
    }
    if (_screen != nullptr && surface == _surface && surface->pixels == _pixels &&
        surface->w == _width && surface->h == _height && surface->pitch == _pitch) {
        return;
    }
    Unref(_screen);
    _surface = surface;
    _pixels = surface->pixels;
    _width = surface->w;
    _height = surface->h;
    _pitch = surface->pitch;
    _screen = pixman_image_create_bits(format, _width, _height,
                                       static_cast<std::uint32_t*>(_pixels), _pitch);
    if (_tinted.Width() != _width || _tinted.Height() != _height) {
        _tinted.Allocate(PIXMAN_a8r8g8b8, _width, _height);
    }
    if (!_tinted.Valid()) {
        Unref(_screen);  // SDL draws it all
    }
}

bool SurfaceCompositor::Ready() const {
    return _screen != nullptr && SDL_GetRenderTarget(_renderer) == nullptr;
}

bool SurfaceCompositor::Clip(SDL_Rect to, SDL_Rect& part) const {
    // What SDL was given lies under what follows.
    SDL_RenderFlush(_renderer);
    SDL_Rect bounds{0, 0, _width, _height};
    if (SDL_RenderIsClipEnabled(_renderer) == SDL_TRUE) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(_renderer, &clip);
        if (SDL_IntersectRect(&bounds, &clip, &bounds) != SDL_TRUE) {
            return false;
        }
    }
    return SDL_IntersectRect(&to, &bounds, &part) == SDL_TRUE;
}

void SurfaceCompositor::SetSolid(SDL_Color color) {
    _solidBits = Premultiplied(color);
}

void SurfaceCompositor::Fill(SDL_Rect to, SDL_Color color) {
    SDL_Rect part;
    if (color.a == 0 || !Clip(to, part)) {
        return;
    }
    if (color.a == 255) {
        const std::uint32_t argb = 0xff000000u | (static_cast<std::uint32_t>(color.r) << 16) |
                                   (static_cast<std::uint32_t>(color.g) << 8) | color.b;
        pixman_fill(static_cast<std::uint32_t*>(_pixels), _pitch / 4, 32, part.x, part.y, part.w,
                    part.h, argb);
        return;
    }
    SetSolid(color);
    pixman_image_composite32(PIXMAN_OP_OVER, _solid, nullptr, _screen, 0, 0, 0, 0, part.x, part.y,
                             part.w, part.h);
}

void SurfaceCompositor::Over(const PixelImage& image, SDL_Rect source, SDL_Rect to,
                             SDL_Color tint) {
    SDL_Rect part;
    if (tint.a == 0 || !image.Valid() || image.Format() != PIXMAN_a8r8g8b8 || source.w <= 0 ||
        source.h <= 0 || !Clip(to, part)) {
        return;
    }
    pixman_image_t* from = image.Plain();
    int fromX = source.x + part.x - to.x;
    int fromY = source.y + part.y - to.y;
    if (source.w != to.w || source.h != to.h) {
        const SDL_Rect bounds{0, 0, image.Width(), image.Height()};
        SDL_Rect inside;
        if (SDL_IntersectRect(&source, &bounds, &inside) != SDL_TRUE) {
            return;
        }
        // The screen's pixel centres mapped into the source rect, as a smoothed stretch
        // samples.
        pixman_transform_t scale;
        pixman_transform_init_identity(&scale);
        scale.matrix[0][0] = pixman_double_to_fixed(static_cast<double>(source.w) / to.w);
        scale.matrix[1][1] = pixman_double_to_fixed(static_cast<double>(source.h) / to.h);
        from = ViewOf(image, source);
        if (from == nullptr) {
            // No view: from the whole image, taking in a little of what lies around.
            scale.matrix[0][2] = pixman_int_to_fixed(source.x);
            scale.matrix[1][2] = pixman_int_to_fixed(source.y);
            from = image.Scaled();
        }
        pixman_image_set_transform(from, &scale);
        fromX = part.x - to.x;
        fromY = part.y - to.y;
    }
    Blend(from, part, fromX, fromY, tint);
}

void SurfaceCompositor::Blend(pixman_image_t* from, SDL_Rect part, int fromX, int fromY,
                              SDL_Color tint) {
    if (tint.r == 255 && tint.g == 255 && tint.b == 255) {
        pixman_image_t* mask = nullptr;
        if (tint.a < 255) {
            _alphaBits = static_cast<std::uint32_t>(tint.a) << 24;
            mask = _alpha;
        }
        pixman_image_composite32(PIXMAN_OP_OVER, from, mask, _screen, fromX, fromY, 0, 0, part.x,
                                 part.y, part.w, part.h);
        return;
    }
    _tintBits = Premultiplied(tint);
    pixman_image_composite32(PIXMAN_OP_SRC, from, _tint, _tinted.Plain(), fromX, fromY, 0, 0, 0, 0,
                             part.w, part.h);
    pixman_image_composite32(PIXMAN_OP_OVER, _tinted.Plain(), nullptr, _screen, 0, 0, 0, 0, part.x,
                             part.y, part.w, part.h);
}

bool SurfaceCompositor::OverTurned(const PixelImage& image,
                                   const std::array<SDL_FPoint, 4>& corners,
                                   const std::array<SDL_FPoint, 4>& texels, SDL_Color tint) {
    const SDL_FPoint* d = corners.data();
    const SDL_FPoint* t = texels.data();
    // Opposite corners share a midpoint; art drawn by an orthographic camera always does.
    constexpr float kSlack = 0.25f;
    if (std::fabs(d[0].x + d[2].x - d[1].x - d[3].x) > kSlack ||
        std::fabs(d[0].y + d[2].y - d[1].y - d[3].y) > kSlack ||
        std::fabs(t[0].x + t[2].x - t[1].x - t[3].x) > kSlack ||
        std::fabs(t[0].y + t[2].y - t[1].y - t[3].y) > kSlack || !image.Valid() ||
        image.Format() != PIXMAN_a8r8g8b8) {
        return false;
    }
    // Screen to texels: q = d0 + a e1 + b e2 shows t0 + a f1 + b f2.
    const double e1x = d[1].x - d[0].x;
    const double e1y = d[1].y - d[0].y;
    const double e2x = d[3].x - d[0].x;
    const double e2y = d[3].y - d[0].y;
    const double det = e1x * e2y - e2x * e1y;
    if (std::fabs(det) < 1e-6) {
        return true;  // no area: nothing to draw
    }
    const double f1x = t[1].x - t[0].x;
    const double f1y = t[1].y - t[0].y;
    const double f2x = t[3].x - t[0].x;
    const double f2y = t[3].y - t[0].y;
    // L = [f1 f2] * inverse([e1 e2]).
    const double i00 = e2y / det;
    const double i01 = -e2x / det;
    const double i10 = -e1y / det;
    const double i11 = e1x / det;
    const double l00 = f1x * i00 + f2x * i10;
    const double l01 = f1x * i01 + f2x * i11;
    const double l10 = f1y * i00 + f2y * i10;
    const double l11 = f1y * i01 + f2y * i11;
    // Only the art's own texels: around them is clear, the edge's soft pixel included.
    float u0 = t[0].x;
    float v0 = t[0].y;
    float u1 = t[0].x;
    float v1 = t[0].y;
    float x0 = d[0].x;
    float y0 = d[0].y;
    float x1 = d[0].x;
    float y1 = d[0].y;
    for (std::size_t i = 1; i < 4; ++i) {
        u0 = std::min(u0, t[i].x);
        v0 = std::min(v0, t[i].y);
        u1 = std::max(u1, t[i].x);
        v1 = std::max(v1, t[i].y);
        x0 = std::min(x0, d[i].x);
        y0 = std::min(y0, d[i].y);
        x1 = std::max(x1, d[i].x);
        y1 = std::max(y1, d[i].y);
    }
    const SDL_Rect region{static_cast<int>(std::lround(u0)), static_cast<int>(std::lround(v0)),
                          static_cast<int>(std::lround(u1) - std::lround(u0)),
                          static_cast<int>(std::lround(v1) - std::lround(v0))};
    const auto left = static_cast<int>(std::floor(x0));
    const auto top = static_cast<int>(std::floor(y0));
    const SDL_Rect box{left, top, static_cast<int>(std::ceil(x1)) - left,
                       static_cast<int>(std::ceil(y1)) - top};
    SDL_Rect part;
    pixman_image_t* view = ViewOf(image, region, PIXMAN_REPEAT_NONE);
    if (tint.a == 0 || region.w <= 0 || region.h <= 0 || view == nullptr || !Clip(box, part)) {
        return true;
    }
    const double cx = t[0].x - region.x - (l00 * d[0].x + l01 * d[0].y);
    const double cy = t[0].y - region.y - (l10 * d[0].x + l11 * d[0].y);
    pixman_transform_t turn;
    pixman_transform_init_identity(&turn);
    turn.matrix[0][0] = pixman_double_to_fixed(l00);
    turn.matrix[0][1] = pixman_double_to_fixed(l01);
    turn.matrix[0][2] = pixman_double_to_fixed(cx);
    turn.matrix[1][0] = pixman_double_to_fixed(l10);
    turn.matrix[1][1] = pixman_double_to_fixed(l11);
    turn.matrix[1][2] = pixman_double_to_fixed(cy);
    pixman_image_set_transform(view, &turn);
    // The source is addressed in screen pixels: the transform takes them to the art's.
    Blend(view, part, part.x, part.y, tint);
    return true;
}

void SurfaceCompositor::Tint(const PixelImage& coverage, SDL_Rect source, SDL_Rect to,
                             SDL_Color color) {
    SDL_Rect part;
    if (color.a == 0 || !coverage.Valid() || coverage.Format() != PIXMAN_a8 || !Clip(to, part)) {
        return;
    }
    SetSolid(color);
    pixman_image_composite32(PIXMAN_OP_OVER, _solid, coverage.Plain(), _screen, 0, 0,
                             source.x + part.x - to.x, source.y + part.y - to.y, part.x, part.y,
                             part.w, part.h);
}

pixman_image_t* SurfaceCompositor::ViewOf(const PixelImage& image, SDL_Rect from,
                                          pixman_repeat_t repeat) {
    const SDL_Rect bounds{0, 0, image.Width(), image.Height()};
    if (SDL_IntersectRect(&from, &bounds, &from) != SDL_TRUE) {
        return nullptr;
    }
    // Keyed by the pixels themselves: a view is used only while someone draws from them.
    const std::uint8_t* bits = image.Row(from.y) + static_cast<std::ptrdiff_t>(from.x) * 4;
    ++_uses;
    View* oldest = &_views[0];
    for (View& v : _views) {
        if (v.image != nullptr && v.bits == bits && v.stride == image.Stride() &&
            v.from.w == from.w && v.from.h == from.h && v.repeat == repeat) {
            v.lastUse = _uses;
            return v.image;
        }
        if (v.lastUse < oldest->lastUse) {
            oldest = &v;
        }
    }
    Unref(oldest->image);
    oldest->image = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, from.w, from.h,
        reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(bits)), image.Stride());
    if (oldest->image == nullptr) {
        return nullptr;
    }
    pixman_image_set_filter(oldest->image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(oldest->image, repeat);
    oldest->repeat = repeat;
    oldest->bits = bits;
    oldest->stride = image.Stride();
    oldest->from = from;
    oldest->lastUse = _uses;
    return oldest->image;
}

const PixelImage* SurfaceCompositor::PixelsOf(SDL_Texture* texture) {
    return texture != nullptr ? static_cast<const PixelImage*>(SDL_GetTextureUserData(texture))
                              : nullptr;
}

void SurfaceCompositor::Attach(SDL_Texture* texture, const PixelImage* pixels) {
    if (texture != nullptr) {
        SDL_SetTextureUserData(texture, const_cast<PixelImage*>(pixels));
    }
}

}  // namespace platform::desktop
