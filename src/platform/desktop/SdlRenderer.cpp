#include "platform/desktop/SdlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/fx/EffectSystem.h"
#include "engine/fx/Material.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/view/Camera.h"
#include "engine/view/SpriteRenderer.h"

namespace platform::desktop {

namespace {

constexpr std::size_t kMaxOutline = 64;

// FNV-1a over what a drawing depends on.
class Hasher {
public:
    template <typename T>
    Hasher& Mix(const T& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof value; ++i) {
            _h = (_h ^ bytes[i]) * 1099511628211ull;
        }
        return *this;
    }
    Hasher& MixString(std::string_view text) {
        for (const char ch : text) {
            _h = (_h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
        }
        return Mix(text.size());
    }
    [[nodiscard]] std::uint64_t Value() const { return _h; }

private:
    std::uint64_t _h = 1469598103934665603ull;
};

// Pixels with y down around a box with y up on a screen `height` pixels high, `margin` pixels
// wider on every side (soft edges, smoothing, rounding).
SDL_Rect PixelBounds(float x0, float y0, float x1, float y1, int height, float margin) {
    const auto left = static_cast<int>(std::floor(std::min(x0, x1) - margin));
    const auto right = static_cast<int>(std::ceil(std::max(x0, x1) + margin));
    const auto top =
        static_cast<int>(std::floor(static_cast<float>(height) - std::max(y0, y1) - margin));
    const auto bottom =
        static_cast<int>(std::ceil(static_cast<float>(height) - std::min(y0, y1) + margin));
    if (!(right > left) || !(bottom > top)) {
        return {0, 0, 0, 0};
    }
    return {left, top, right - left, bottom - top};
}
// A mask's rect (y up) as the pixels it lets through (y down): all it touches.
SDL_Rect ClipPixels(const engine::Rect& clip, int height) {
    const auto x = static_cast<int>(std::floor(clip.x));
    const auto top = static_cast<int>(std::floor(static_cast<float>(height) - clip.yMax()));
    return {x, top, static_cast<int>(std::ceil(clip.xMax())) - x,
            static_cast<int>(std::ceil(static_cast<float>(height) - clip.y)) - top};
}
// The still layer is shown tile by tile where it has pixels: the side of a tile. At 16 the
// level's rails and band show about two thirds of the pixels they do at 32, in as many rects.
constexpr int kStillTile = 16;

// 2^32 / a rounded up, for each alpha: a product and a shift divide by it exactly for every
// dividend below 2^16, several times faster than a division.
constexpr std::array<std::uint64_t, 256> kReciprocals = [] {
    std::array<std::uint64_t, 256> r{};
    for (std::uint64_t a = 1; a < 256; ++a) {
        r[a] = (std::uint64_t{1} << 32) / a + 1;
    }
    return r;
}();

// Colours drawn over clear with the standard blend are times their alpha; divided back, each
// channel rounded to nearest, so a plain blend shows them as they were drawn.
void Unpremultiply(std::uint32_t* pixels, int stride, int width, int height) {
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            if (a == 0 || a == 255) {
                continue;
            }
            const std::uint64_t k = kReciprocals[a];
            auto un = [a, k](std::uint32_t c) {
                return std::min<std::uint32_t>(
                    static_cast<std::uint32_t>(((c * 255 + a / 2) * k) >> 32), 255);
            };
            row[x] = (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) |
                     un(p & 0xff);
        }
    }
}
using Outline = std::array<engine::Vector2, kMaxOutline>;

// The shape's outline in local units around its centre, counter-clockwise; returns the count.
std::size_t ShapeOutline(engine::SpriteShape shape, float hx, float hy, Outline& out) {
    using engine::SpriteShape;
    using engine::Vector2;
    constexpr float kTau = 2.0f * engine::kPi;
    auto ring = [&](std::size_t n, float startAngle) {
        for (std::size_t i = 0; i < n; ++i) {
            const float a = startAngle + kTau * static_cast<float>(i) / static_cast<float>(n);
            out[i] = {hx * std::cos(a), hy * std::sin(a)};
        }
        return n;
    };
    switch (shape) {
        case SpriteShape::Rectangle:
            out[0] = {-hx, -hy};
            out[1] = {hx, -hy};
            out[2] = {hx, hy};
            out[3] = {-hx, hy};
            return 4;
        case SpriteShape::RoundedRectangle: {
            const float r = std::min(hx, hy) * 0.45f;
            constexpr int kSteps = 6;
            const std::array<Vector2, 4> centres{
                Vector2{hx - r, -hy + r}, {hx - r, hy - r}, {-hx + r, hy - r}, {-hx + r, -hy + r}};
            std::size_t n = 0;
            for (int c = 0; c < 4; ++c) {
                for (int s = 0; s <= kSteps; ++s) {
                    const float a =
                        (static_cast<float>(c) - 1.0f + static_cast<float>(s) / kSteps) *
                        engine::kPi * 0.5f;
                    out[n++] = centres[static_cast<std::size_t>(c)] +
                               Vector2{std::cos(a), std::sin(a)} * r;
                }
            }
            return n;
        }
        case SpriteShape::Circle:
            return ring(48, 0.0f);
        case SpriteShape::Diamond:
            out[0] = {0, -hy};
            out[1] = {hx, 0};
            out[2] = {0, hy};
            out[3] = {-hx, 0};
            return 4;
        case SpriteShape::Triangle:
            out[0] = {-hx, -hy};
            out[1] = {hx, -hy};
            out[2] = {0, hy};
            return 3;
        case SpriteShape::Hexagon:
            return ring(6, engine::kPi * 0.5f);
        case SpriteShape::Star: {
            for (std::size_t i = 0; i < 10; ++i) {
                const float a = engine::kPi * 0.5f + kTau * static_cast<float>(i) / 10.0f;
                const float k = (i % 2 == 0) ? 1.0f : 0.45f;
                out[i] = {hx * k * std::cos(a), hy * k * std::sin(a)};
            }
            return 10;
        }
        case SpriteShape::Drop: {
            // A circle in the lower part, its tangents meeting at a point at the top.
            const float r = std::min(hx, hy * 0.6f);
            const Vector2 c{0, -hy + r};
            const float tipY = hy;
            const float d = tipY - c.y;
            const float tangent = std::asin(std::clamp(r / d, 0.0f, 1.0f));
            const float start = engine::kPi * 0.5f + (engine::kPi * 0.5f - tangent);
            const float end = engine::kPi * 0.5f - (engine::kPi * 0.5f - tangent) + kTau;
            constexpr std::size_t kArc = 36;
            std::size_t n = 0;
            for (std::size_t i = 0; i <= kArc; ++i) {
                const float a = start + (end - start) * static_cast<float>(i) / kArc;
                out[n++] = c + Vector2{r * std::cos(a), r * std::sin(a)};
            }
            out[n++] = {0, tipY};
            return n;
        }
    }
    return 0;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, FontFiles fonts)
    : _renderer(renderer),
      _painter(renderer, std::move(fonts)),
      _atlas(std::make_unique<SpriteAtlas>(renderer, std::string())),
      // Drawing with the standard blend into a target cleared to clear black leaves colours
      // times alpha there; shown with this blend, soft edges keep their brightness.
      _premultipliedBlend(SDL_ComposeCustomBlendMode(
          SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
          SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD)),
      _screenCopy(renderer) {
    _items.reserve(1024);
    _straight.items.reserve(1024);
    _straight.bounds.reserve(1024);
    _straight.signatures.reserve(1024);
    _uiItems.reserve(512);
    _targets.reserve(8);
    _background.drawn.reserve(1024);
    _still.drawn.reserve(1024);
    _signatures.reserve(1024);
    _areas.reserve(1024);
    _previous.reserve(1024);
    _steady.reserve(1024);
    _itemBounds.reserve(1024);
    _uiBounds.reserve(512);
    _texts.reserve(512);
    _prewarmTexts.reserve(256);
    _warmFaces.reserve(64);
    _prewarmRun.quads.reserve(256);
    _software = IsSoftwareRenderer(renderer);
    // Mesa's llvmpipe pays dearly for thin triangles (a quad each of 16 rows cost 1.2-1.5 ms
    // a 1080x1920 frame): on a GPU a band is as tall as its tiles, and covers them whole.
    _skyBand = _software ? 16 : 64;
    if (!_software) {
        _backBuffer = BackBuffer::Of(SDL_RenderGetWindow(renderer));
    }
}

SdlRenderer::~SdlRenderer() {
    for (SDL_Texture* t : {_background.texture, _still.texture, _still.shown}) {
        if (t != nullptr) {
            SDL_DestroyTexture(t);
        }
    }
    for (const Target& t : _targets) {
        if (t.texture != nullptr) {
            SDL_DestroyTexture(t.texture);
        }
    }
}

SdlRenderer::Target* SdlRenderer::TargetOf(const engine::RenderTexture& texture) {
    Target* target = nullptr;
    for (Target& t : _targets) {
        if (t.id == texture.Id()) {
            target = &t;
            break;
        }
    }
    if (target == nullptr) {
        target = &_targets.emplace_back();
        target->id = texture.Id();
    }
    target->lastUsedFrame = _frame;
    const bool sameSize = target->width == texture.Width() && target->height == texture.Height();
    if (sameSize && (target->texture != nullptr || target->failed)) {
        return target;  // a size the device refused is not asked for again every frame
    }
    if (target->texture != nullptr) {
        SDL_DestroyTexture(target->texture);
    }
    target->width = texture.Width();
    target->height = texture.Height();
    target->texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, target->width, target->height);
    target->failed = target->texture == nullptr;
    if (target->failed) {
        engine::Log::WarningFormat("render texture \"%s\" (%dx%d) cannot be made: %s",
                                   texture.name.c_str(), target->width, target->height,
                                   SDL_GetError());
        return target;
    }
    SDL_SetTextureScaleMode(target->texture, SDL_ScaleModeLinear);
    // The software renderer knows only the standard blends: there, edges show a little darker.
    target->premultiplied = SDL_SetTextureBlendMode(target->texture, _premultipliedBlend) == 0;
    if (!target->premultiplied) {
        SDL_SetTextureBlendMode(target->texture, SDL_BLENDMODE_BLEND);
    }
    // New pixels are undefined: show clear until a camera draws.
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    SDL_SetRenderTarget(_renderer, target->texture);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
    SDL_RenderClear(_renderer);
    ++_drawCalls;
    SDL_SetRenderTarget(_renderer, previous);
    if (_clipSet) {
        SDL_RenderSetClipRect(_renderer, &_clip);  // SDL drops it with the target
    }
    target->sparse = true;
    target->cleared = SDL_Color{0, 0, 0, 0};
    target->drawn.Clear();
    return target;
}

void SdlRenderer::KeepPixels(Target& target) {
    target.pixelsValid = false;
    target.pixelsClear = false;  // read back where drawn: what lies outside may be old
    target.textureBehind = false;
    if (!_software || !target.sparse || !_painter.Direct().HasSurface()) {
        return;
    }
    if (!target.SizePixels()) {
        return;
    }
    // Where a read fails it is shown through SDL, as it was drawn.
    target.pixelsValid = target.ForEachDrawn([&](const SDL_Rect& r) {
        return SDL_RenderReadPixels(_renderer, &r, SDL_PIXELFORMAT_ARGB8888,
                                    target.pixels.Row(r.y) + static_cast<std::ptrdiff_t>(r.x) * 4,
                                    target.pixels.Stride()) == 0;
    });
}

SDL_Texture* SdlRenderer::TextureOf(const engine::RenderTexture& texture) {
    return TargetOf(texture)->texture;
}

void SdlRenderer::ReleaseUnusedTargets() {
    // A texture nothing drew or showed for a second has most likely been destroyed.
    constexpr std::uint64_t kUnusedFrames = 60;
    std::erase_if(_targets, [this](const Target& t) {
        if (t.lastUsedFrame + kUnusedFrames >= _frame) {
            return false;
        }
        if (t.texture != nullptr) {
            SDL_DestroyTexture(t.texture);
        }
        return true;
    });
}

void SdlRenderer::SetArtDirectory(std::string directory) {
    _painter.DropCopies();
    _atlas = std::make_unique<SpriteAtlas>(_renderer, std::move(directory));
}

namespace {

// Pixels per point: the look's sizes are points at 540x960, scaled with the screen.
float PointPx(const engine::Screen& screen) {
    return std::max(std::min(static_cast<float>(screen.Width()) / 540.0f,
                             static_cast<float>(screen.Height()) / 960.0f),
                    0.05f);
}

// A point of a quad (lower left, upper left, upper right, lower right) at fractions s across
// and t up.
engine::Vector2 QuadPoint(const std::array<engine::Vector2, 4>& q, float s, float t) {
    if (q[0].x == q[1].x && q[0].y == q[3].y) {
        // Upright: points on one line keep exactly one coordinate, so the pieces stay upright.
        return {q[0].x + (q[3].x - q[0].x) * s, q[0].y + (q[1].y - q[0].y) * t};
    }
    return q[0] + (q[3] - q[0]) * s + (q[1] - q[0]) * t + (q[2] - q[1] - q[3] + q[0]) * (s * t);
}

// A quad whose sides are upright to within a hundredth of a pixel is made exactly upright:
// SDL's software renderer copies exact rectangles as blits, many times faster than triangles.
std::array<engine::Vector2, 4> Upright(std::array<engine::Vector2, 4> q) {
    constexpr float kSlack = 0.01f;
    if (std::fabs(q[0].x - q[1].x) < kSlack && std::fabs(q[3].x - q[2].x) < kSlack &&
        std::fabs(q[0].y - q[3].y) < kSlack && std::fabs(q[1].y - q[2].y) < kSlack) {
        q[1].x = q[0].x;
        q[2].x = q[3].x;
        q[3].y = q[0].y;
        q[2].y = q[1].y;
    }
    return q;
}

SDL_Color ToBytes(engine::Color c) {
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

SDL_FPoint RegionUv(const SpriteAtlas::Region& region, float fx, float fy) {
    return {region.uv.x + fx * region.uv.w, region.uv.y + fy * region.uv.h};
}

}  // namespace

void SdlRenderer::DrawArt(const SpriteAtlas::Art* art, const std::array<engine::Vector2, 4>& drawn,
                          engine::Color color, SDL_FRect crop) {
    const std::array<engine::Vector2, 4> quad = Upright(drawn);
    SpriteAtlas::Region region;
    if (art == nullptr) {
        region = _atlas->Placeholder();
        color = {1.0f, 1.0f, 1.0f, color.a};
    } else {
        // Rasterised so that neither side is magnified, however the quad stretches the art.
        const float across = (quad[3] - quad[0]).Length() / std::max(crop.w, 1e-3f);
        const float up = (quad[1] - quad[0]).Length() / std::max(crop.h, 1e-3f);
        const float w = SpriteAtlas::Width(*art);
        const float h = SpriteAtlas::Height(*art);
        region = _atlas->Raster(*art, std::max(across, up * w / h));
    }
    if (_prewarming) {
        return;
    }
    const std::array<SDL_FPoint, 4> uvs{RegionUv(region, crop.x, crop.y + crop.h),
                                        RegionUv(region, crop.x, crop.y),
                                        RegionUv(region, crop.x + crop.w, crop.y),
                                        RegionUv(region, crop.x + crop.w, crop.y + crop.h)};
    _painter.DrawTexturedPolygon(region.texture, quad, uvs, color);
}

void SdlRenderer::DrawSliced(const SpriteAtlas::Art& art,
                             const std::array<engine::Vector2, 4>& drawn, float pxPerUnit,
                             engine::Color color) {
    const std::array<engine::Vector2, 4> quad = Upright(drawn);
    const float width = (quad[3] - quad[0]).Length();
    const float height = (quad[1] - quad[0]).Length();
    const float artW = SpriteAtlas::Width(art);
    const float artH = SpriteAtlas::Height(art);
    const SpriteAtlas::Borders& b = SpriteAtlas::Slice(art);  // left, top, right, bottom
    // Borders that would overlap shrink together, so corners stay round.
    float unit = pxPerUnit;
    if (b[0] + b[2] > 0.0f) {
        unit = std::min(unit, width / (b[0] + b[2]));
    }
    if (b[1] + b[3] > 0.0f) {
        unit = std::min(unit, height / (b[1] + b[3]));
    }
    if (width <= 0.0f || height <= 0.0f || unit <= 0.0f) {
        return;
    }
    const SpriteAtlas::Region region = _atlas->Raster(art, artW * unit);
    if (_prewarming) {
        return;
    }
    // Fractions of the quad across (s) and up (t), and of the art across (u) and down (v).
    const std::array<float, 4> s{0.0f, b[0] * unit / width, 1.0f - b[2] * unit / width, 1.0f};
    const std::array<float, 4> t{0.0f, b[3] * unit / height, 1.0f - b[1] * unit / height, 1.0f};
    const std::array<float, 4> u{0.0f, b[0] / artW, 1.0f - b[2] / artW, 1.0f};
    const std::array<float, 4> v{1.0f, 1.0f - b[3] / artH, b[1] / artH, 0.0f};
    auto piece = [&](float s0, float s1, float t0, float t1, float u0, float u1, float v0,
                     float v1) {
        if (s1 - s0 <= 1e-5f || t1 - t0 <= 1e-5f) {
            return;
        }
        const std::array<engine::Vector2, 4> cell{QuadPoint(quad, s0, t0), QuadPoint(quad, s0, t1),
                                                  QuadPoint(quad, s1, t1), QuadPoint(quad, s1, t0)};
        const std::array<SDL_FPoint, 4> uvs{RegionUv(region, u0, v0), RegionUv(region, u0, v1),
                                            RegionUv(region, u1, v1), RegionUv(region, u1, v0)};
        _painter.DrawTexturedPolygon(region.texture, cell, uvs, color);
    };
    const bool upright = quad[0].x == quad[1].x && quad[0].y == quad[3].y;
    if (!_software || !region.flatMiddle || !upright) {
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j) {
                piece(s[i], s[i + 1], t[j], t[j + 1], u[i], u[i + 1], v[j], v[j + 1]);
            }
        }
        return;
    }
    // On the software renderer a card's middle is filled: it is one colour, and so are the
    // parts of its edges next to it, where a copy of art blends every pixel several times
    // slower. The edges are drawn as always (so their rims look as they did) but only up to
    // the flat part, which the fill covers. In the target's pixels, y down:
    const engine::Vector2 offset = _painter.Offset();
    const auto targetHeight = static_cast<float>(_painter.Height());
    auto across = [&](float fraction) { return QuadPoint(quad, fraction, 0.0f).x + offset.x; };
    auto down = [&](float fraction) {
        return targetHeight - (QuadPoint(quad, 0.0f, fraction).y + offset.y);
    };
    auto whole = [](float px) { return static_cast<int>(std::round(px)); };
    const SpriteAtlas::Borders& f = region.flat;
    const std::array<int, 4> x{whole(across(s[0])), whole(across(s[1])), whole(across(s[2])),
                               whole(across(s[3]))};
    // t grows upwards: y[0] is the quad's top edge.
    const std::array<int, 4> y{whole(down(t[3])), whole(down(t[2])), whole(down(t[1])),
                               whole(down(t[0]))};
    // Where the flat part begins, rounded into it. Only an edge the painter copies at its
    // exact size is cut short: cutting a stretched one would stretch it another way. And only
    // fills of the size the painter fills from a copy of their colour are worth it: SDL blends
    // a plain fill slower than it copies art.
    constexpr int kCopiedPixels = 64 * 64;
    const bool rows = (x[2] - x[1]) * (y[1] - y[0]) >= kCopiedPixels &&
                      (x[2] - x[1]) * (y[3] - y[2]) >= kCopiedPixels;
    const int flatTop =
        rows
            ? std::clamp(static_cast<int>(std::ceil(down(1.0f - f[1] * unit / height))), y[0], y[1])
            : y[1];
    const int flatBottom =
        rows ? std::clamp(static_cast<int>(std::floor(down(f[3] * unit / height))), y[2], y[3])
             : y[2];
    const int left =
        std::clamp(static_cast<int>(std::ceil(across(f[0] * unit / width))), x[0], x[1]);
    const int right =
        std::clamp(static_cast<int>(std::floor(across(1.0f - f[2] * unit / width))), x[2], x[3]);
    const bool columns = (x[1] - x[0]) * (y[2] - y[1]) >= kCopiedPixels &&
                         (x[3] - x[2]) * (y[2] - y[1]) >= kCopiedPixels &&
                         (x[1] - left) * (y[2] - y[1]) >= kCopiedPixels &&
                         (right - x[2]) * (y[2] - y[1]) >= kCopiedPixels;
    const int flatLeft = columns ? left : x[1];
    const int flatRight = columns ? right : x[2];
    if ((x[2] - x[1]) * (flatBottom - flatTop) < kCopiedPixels) {
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j) {
                piece(s[i], s[i + 1], t[j], t[j + 1], u[i], u[i + 1], v[j], v[j + 1]);
            }
        }
        return;
    }
    for (const std::size_t i : {0u, 2u}) {
        for (const std::size_t j : {0u, 2u}) {
            piece(s[i], s[i + 1], t[j], t[j + 1], u[i], u[i + 1], v[j], v[j + 1]);
        }
    }
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(_renderer) == SDL_TRUE;
    SDL_RenderGetClipRect(_renderer, &clip);
    auto clippedPiece = [&](SDL_Rect to, std::size_t i, std::size_t j) {
        SDL_Rect shown = to;
        if (clipped && SDL_IntersectRect(&to, &clip, &shown) != SDL_TRUE) {
            return;
        }
        if (shown.w <= 0 || shown.h <= 0) {
            return;
        }
        _painter.Flush();
        SDL_RenderSetClipRect(_renderer, &shown);
        piece(s[i], s[i + 1], t[j], t[j + 1], u[i], u[i + 1], v[j], v[j + 1]);
        _painter.Flush();
    };
    clippedPiece({x[1], y[0], x[2] - x[1], flatTop - y[0]}, 1, 2);
    clippedPiece({x[1], flatBottom, x[2] - x[1], y[3] - flatBottom}, 1, 0);
    clippedPiece({x[0], y[1], flatLeft - x[0], y[2] - y[1]}, 0, 1);
    clippedPiece({flatRight, y[1], x[3] - flatRight, y[2] - y[1]}, 2, 1);
    SDL_RenderSetClipRect(_renderer, clipped ? &clip : nullptr);
    // The colour as the copy would have it: the art's times the tint, as SDL modulates.
    const SDL_Color tint = ToBytes(color);
    const SDL_Color m = region.middle;
    auto times = [](Uint8 a, Uint8 b) { return static_cast<Uint8>(a * b / 255); };
    const SDL_Color middle{times(m.r, tint.r), times(m.g, tint.g), times(m.b, tint.b),
                           times(m.a, tint.a)};
    _painter.FillPixels({x[1], flatTop, x[2] - x[1], flatBottom - flatTop}, middle);
    _painter.FillPixels({flatLeft, y[1], x[1] - flatLeft, y[2] - y[1]}, middle);
    _painter.FillPixels({x[2], y[1], flatRight - x[2], y[2] - y[1]}, middle);
}

namespace {

// Points of a rect (lower left, upper left, upper right, lower right) turned about its pivot.
void RectPoints(const engine::UIDrawItem& item, engine::Rect r,
                std::array<engine::Vector2, 4>& out) {
    out = {engine::Vector2{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
    if (item.rotationDegrees == 0.0f) {
        return;
    }
    const engine::Rect full = item.screenRect;
    const engine::Vector2 pivot{full.x + full.width * item.pivot.x,
                                full.y + full.height * item.pivot.y};
    const float a = item.rotationDegrees * engine::kDegToRad;
    const float c = std::cos(a);
    const float s = std::sin(a);
    for (engine::Vector2& p : out) {
        const engine::Vector2 d = p - pivot;
        p = pivot + engine::Vector2{d.x * c - d.y * s, d.x * s + d.y * c};
    }
}

// Whether a uv rect lies within its texture.
bool UvInside(const engine::Rect& uv) {
    return uv.x >= 0.0f && uv.y >= 0.0f && uv.width > 0.0f && uv.height > 0.0f &&
           uv.xMax() <= 1.0f && uv.yMax() <= 1.0f;
}

// The pixels of a texture of that size a uv rect shows (the engine's uv origin is the lower
// left; texture rows run downwards).
SDL_Rect UvPixels(const engine::Rect& uv, int width, int height) {
    const auto tw = static_cast<float>(width);
    const auto th = static_cast<float>(height);
    return {static_cast<int>(std::lround(uv.x * tw)),
            static_cast<int>(std::lround((1.0f - uv.yMax()) * th)),
            static_cast<int>(std::lround(uv.width * tw)),
            static_cast<int>(std::lround(uv.height * th))};
}

// A colour as a render texture holds it: times its alpha when the texture is premultiplied.
engine::Color TargetTint(engine::Color c, bool premultiplied) {
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    const float k = premultiplied ? a : 1.0f;
    return {c.r * k, c.g * k, c.b * k, a};
}

// Rich-text tags (<b>, <color=#fff>, ...) are dropped; the text between them is kept.
std::string_view StripTags(std::string_view line, bool richText, std::array<char, 512>& buffer) {
    if (!richText || line.find('<') == std::string_view::npos) {
        return line;
    }
    std::size_t n = 0;
    bool inTag = false;
    for (const char ch : line) {
        if (ch == '<') {
            inTag = true;
        } else if (ch == '>' && inTag) {
            inTag = false;
        } else if (!inTag && n < buffer.size()) {
            buffer[n++] = ch;
        }
    }
    return {buffer.data(), n};
}

}  // namespace

std::size_t SdlRenderer::OpaqueCover(int width, int height) const {
    // The last plain opaque rect over the whole screen hides everything drawn before it.
    for (std::size_t i = _uiItems.size(); i-- > 0;) {
        const engine::UIDrawItem& item = _uiItems[i];
        if (item.kind != engine::Graphic::Kind::Image || item.clipped ||
            item.rotationDegrees != 0.0f || ToBytes(item.color).a < 255) {
            continue;
        }
        const auto& image = static_cast<const engine::Image&>(*item.graphic);
        const engine::Rect& r = item.screenRect;
        if (image.spriteName.empty() && image.type != engine::Image::Type::Filled && r.x <= 0.0f &&
            r.y <= 0.0f && r.xMax() >= static_cast<float>(width) &&
            r.yMax() >= static_cast<float>(height)) {
            return i;
        }
    }
    return kNoCover;
}

void SdlRenderer::DrawUI(std::size_t from) {
    // A masked list's items share one clip, so the batch breaks only where the clip changes.
    bool clipped = false;
    engine::Rect clip{};
    for (std::size_t i = from; i < _uiItems.size(); ++i) {
        const engine::UIDrawItem& item = _uiItems[i];
        if (item.color.a <= 0.0f || item.screenRect.width <= 0.0f ||
            item.screenRect.height <= 0.0f) {
            continue;
        }
        if (_passClipped && i < _uiBounds.size() && !InPass(_uiBounds[i])) {
            continue;
        }
        if (item.clipped != clipped || (clipped && !(item.clipRect == clip))) {
            _painter.Flush();
            clipped = item.clipped;
            clip = item.clipRect;
            if (clipped) {
                const SDL_Rect r = ClipPixels(clip, _painter.Height());
                SetClip(&r);
            } else {
                SetClip(nullptr);
            }
        }
        switch (item.kind) {
            case engine::Graphic::Kind::Image:
                DrawImage(item);
                break;
            case engine::Graphic::Kind::RawImage:
                DrawRawImage(item);
                break;
            case engine::Graphic::Kind::Text:
                DrawText(item);
                break;
        }
    }
    if (clipped) {
        _painter.Flush();
        SetClip(nullptr);
    }
}

void SdlRenderer::DrawRawImage(const engine::UIDrawItem& item) {
    if (_straight.camera != nullptr && &item == &_uiItems[_straight.uiItem]) {
        DrawStraight();
        return;
    }
    const auto& raw = static_cast<const engine::RawImage&>(*item.graphic);
    std::array<engine::Vector2, 4> corners{};
    RectPoints(item, item.screenRect, corners);
    if (raw.texture == nullptr) {
        _painter.FillPolygon(corners, item.color);
        return;
    }
    Target* target = TargetOf(*raw.texture);
    if (target->texture == nullptr) {
        return;  // the device refused it, and said so once
    }
    // The engine's uv origin is the lower left; texture rows run downwards.
    const engine::Rect uv = raw.uvRect;
    const std::array<SDL_FPoint, 4> coords{SDL_FPoint{uv.x, 1.0f - uv.y},
                                           {uv.x, 1.0f - uv.yMax()},
                                           {uv.xMax(), 1.0f - uv.yMax()},
                                           {uv.xMax(), 1.0f - uv.y}};
    const engine::Color tint = TargetTint(item.color, target->premultiplied);
    const bool inside = UvInside(uv);
    if (item.rotationDegrees != 0.0f || !inside) {
        ShowPixelsInTexture(*target);
        _painter.DrawTexturedPolygon(target->texture, corners, coords, tint);
        return;
    }
    // Upright, it is a plain copy: on the software renderer a blit, several times cheaper
    // than textured triangles over the whole screen.
    _painter.Flush();
    const auto tw = static_cast<float>(target->width);
    const auto th = static_cast<float>(target->height);
    const SDL_Rect source = UvPixels(uv, target->width, target->height);
    const engine::Rect r = item.screenRect;
    const SDL_FRect destination{r.x, static_cast<float>(_painter.Height()) - r.yMax(), r.width,
                                r.height};
    const SDL_Color mod = ToBytes(tint);
    SDL_SetTextureColorMod(target->texture, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(target->texture, mod.a);
    if (!target->sparse || source.w <= 0 || source.h <= 0) {
        ShowPixelsInTexture(*target);
        SDL_RenderCopyF(_renderer, target->texture, &source, &destination);
        ++_drawCalls;
        return;
    }
    // Only the drawn parts: the rest is clear and would blend to nothing.
    const float kx = destination.w / static_cast<float>(source.w);
    const float ky = destination.h / static_cast<float>(source.h);
    if (!_software) {
        // One batch of quads, always as many (the unused ones of no area): copies, or a batch,
        // of a count that changes each frame make Mesa's llvmpipe allocate. The tint rides on
        // the vertices, so the texture's own is none.
        SDL_SetTextureColorMod(target->texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(target->texture, 255);
        const float screenHeight = static_cast<float>(_painter.Height());
        const std::span<const SDL_Rect> rects = target->drawn.Rects();
        for (std::size_t i = 0; i < Damage::kCapacity; ++i) {
            SDL_Rect part{0, 0, 0, 0};
            if (i < rects.size() && SDL_IntersectRect(&rects[i], &source, &part) != SDL_TRUE) {
                part = SDL_Rect{0, 0, 0, 0};
            }
            const float x0 = destination.x + static_cast<float>(part.x - source.x) * kx;
            const float x1 = x0 + static_cast<float>(part.w) * kx;
            const float top =
                screenHeight - (destination.y + static_cast<float>(part.y - source.y) * ky);
            const float bottom = top - static_cast<float>(part.h) * ky;
            const float u0 = static_cast<float>(part.x) / tw;
            const float u1 = static_cast<float>(part.x + part.w) / tw;
            const float v0 = static_cast<float>(part.y) / th;
            const float v1 = static_cast<float>(part.y + part.h) / th;
            const std::array<engine::Vector2, 4> quad{
                engine::Vector2{x0, bottom}, {x0, top}, {x1, top}, {x1, bottom}};
            const std::array<SDL_FPoint, 4> uvs{SDL_FPoint{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
            _painter.DrawTexturedPolygon(target->texture, quad, uvs, tint);
        }
        return;
    }
    // Shown from its colours times alpha through pixman when each of its pixels lands within
    // half a pixel of a screen pixel (the notes' layer is the screen's size; its rect may sit
    // off the pixel grid by a fraction, as the source rect was rounded).
    SurfaceCompositor& direct = _painter.Direct();
    const auto dx = static_cast<int>(std::lround(destination.x - static_cast<float>(source.x)));
    const auto dy = static_cast<int>(std::lround(destination.y - static_cast<float>(source.y)));
    auto within = [](float from, float extent, int sourceFrom, int sourceExtent, int offset) {
        constexpr float kHalf = 0.5f + 1e-3f;
        const auto start = static_cast<float>(sourceFrom + offset);
        return std::fabs(from - start) <= kHalf &&
               std::fabs(from + extent - start - static_cast<float>(sourceExtent)) <= kHalf;
    };
    const bool onGrid = within(destination.x, destination.w, source.x, source.w, dx) &&
                        within(destination.y, destination.h, source.y, source.h, dy);
    if (target->pixelsValid && onGrid && direct.Ready()) {
        for (const SDL_Rect& drawn : target->drawn.Rects()) {
            SDL_Rect part;
            if (SDL_IntersectRect(&drawn, &source, &part) == SDL_TRUE) {
                direct.Over(target->pixels, part, {part.x + dx, part.y + dy, part.w, part.h}, mod);
                ++_drawCalls;
            }
        }
        return;
    }
    ShowPixelsInTexture(*target);
    for (const SDL_Rect& drawn : target->drawn.Rects()) {
        SDL_Rect part;
        if (SDL_IntersectRect(&drawn, &source, &part) != SDL_TRUE) {
            continue;
        }
        const SDL_FRect to{destination.x + static_cast<float>(part.x - source.x) * kx,
                           destination.y + static_cast<float>(part.y - source.y) * ky,
                           static_cast<float>(part.w) * kx, static_cast<float>(part.h) * ky};
        SDL_RenderCopyF(_renderer, target->texture, &part, &to);
        ++_drawCalls;
    }
}

void SdlRenderer::DrawImage(const engine::UIDrawItem& item) {
    const auto& image = static_cast<const engine::Image&>(*item.graphic);
    engine::Rect r = item.screenRect;
    const float fill = image.FillAmount();
    const bool filled = image.type == engine::Image::Type::Filled;
    if (filled && fill <= 0.0f) {
        return;
    }
    // No sprite: a plain rect in its colour. A missing one: the placeholder.
    const bool named = !image.spriteName.empty();
    const SpriteAtlas::Art* art = named ? _atlas->Find(image.spriteName) : nullptr;
    if (art != nullptr && image.type == engine::Image::Type::Sliced) {
        std::array<engine::Vector2, 4> pts{};
        RectPoints(item, r, pts);
        DrawSliced(*art, pts, PointPx(*_screen), item.color);
        return;
    }
    if (art != nullptr && image.preserveAspect && !filled) {
        const float ratio = SpriteAtlas::Width(*art) / SpriteAtlas::Height(*art);
        const float w = std::min(r.width, r.height * ratio);
        const float h = w / ratio;
        r = {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
    }
    using Method = engine::Image::FillMethod;
    if (filled && fill < 1.0f &&
        (image.fillMethod == Method::Radial90 || image.fillMethod == Method::Radial180 ||
         image.fillMethod == Method::Radial360)) {
        // A pie from the centre, starting at the fill origin's edge, turning the fill's way.
        const engine::Vector2 c = r.Center();
        const float sweep = (image.fillMethod == Method::Radial360   ? 2.0f
                             : image.fillMethod == Method::Radial180 ? 1.0f
                                                                     : 0.5f) *
                            engine::kPi * fill;
        const float start =
            -engine::kPi * 0.5f + static_cast<float>(image.fillOrigin) * engine::kPi * 0.5f;
        const float dir = image.fillClockwise ? -1.0f : 1.0f;
        std::array<engine::Vector2, 42> pts{};
        pts[0] = c;
        constexpr int kSteps = 40;
        for (int i = 0; i <= kSteps; ++i) {
            const float a = start + dir * sweep * static_cast<float>(i) / kSteps;
            pts[static_cast<std::size_t>(i + 1)] =
                c + engine::Vector2{std::cos(a) * r.width * 0.5f, std::sin(a) * r.height * 0.5f};
        }
        if (!named) {
            _painter.FillPolygon(pts, item.color);
            return;
        }
        // The art under the pie: each point takes the texel of its place in the rect. The
        // pie reaches the rect's corners only as an ellipse, as the plain one does.
        const SpriteAtlas::Region region =
            art != nullptr
                ? _atlas->Raster(*art, std::max(r.width, r.height * SpriteAtlas::Width(*art) /
                                                             SpriteAtlas::Height(*art)))
                : _atlas->Placeholder();
        std::array<SDL_FPoint, 42> uvs{};
        for (std::size_t i = 0; i < pts.size(); ++i) {
            uvs[i] =
                RegionUv(region, (pts[i].x - r.x) / r.width, 1.0f - (pts[i].y - r.y) / r.height);
        }
        _painter.DrawTexturedPolygon(
            region.texture, pts, uvs,
            art != nullptr ? item.color : engine::Color{1, 1, 1, item.color.a});
        return;
    }
    SDL_FRect crop{0, 0, 1, 1};  // of the art, y down
    if (filled && fill < 1.0f) {
        if (image.fillMethod == Method::Horizontal) {
            const float w = r.width * fill;
            r = image.fillOrigin == 0 ? engine::Rect{r.x, r.y, w, r.height}
                                      : engine::Rect{r.xMax() - w, r.y, w, r.height};
            crop =
                image.fillOrigin == 0 ? SDL_FRect{0, 0, fill, 1} : SDL_FRect{1 - fill, 0, fill, 1};
        } else {
            const float h = r.height * fill;
            r = image.fillOrigin == 0 ? engine::Rect{r.x, r.y, r.width, h}
                                      : engine::Rect{r.x, r.yMax() - h, r.width, h};
            crop =
                image.fillOrigin == 0 ? SDL_FRect{0, 1 - fill, 1, fill} : SDL_FRect{0, 0, 1, fill};
        }
    }
    std::array<engine::Vector2, 4> pts{};
    RectPoints(item, r, pts);
    if (!named) {
        _painter.FillTurnedRect(pts, item.color);
        return;
    }
    DrawArt(art, pts, item.color, crop);
}

SdlRenderer::TextLayout& SdlRenderer::LayoutOf(const engine::Text& text, float size, float scale) {
    // A linear search over a few dozen texts: a map would allocate a node for each new one.
    TextLayout* found = nullptr;
    for (TextLayout& t : _texts) {
        if (t.owner == &text) {
            found = &t;
            break;
        }
    }
    if (found == nullptr) {
        if (_texts.size() == _texts.capacity()) {
            // Texts come and go with their screens: those not drawn for a second make room.
            std::erase_if(_texts,
                          [this](const TextLayout& t) { return t.lastFrame + 60 < _frame; });
        }
        found = &_texts.emplace_back();
        found->owner = &text;
        found->text.reserve(64);
    }
    TextLayout& layout = *found;
    layout.lastFrame = _frame;
    const std::string_view content = text.GetText();
    if (layout.text == content && layout.size == size && layout.scale == scale &&
        layout.font == text.font && layout.richText == text.richText && layout.lines > 0) {
        return layout;
    }
    layout.text.assign(content);
    layout.size = size;
    layout.scale = scale;
    layout.font = text.font;
    layout.richText = text.richText;
    layout.lineHeight = _painter.LineHeight(size, text.font) * scale;
    layout.lines = 0;
    std::array<char, 512> buffer{};
    std::size_t start = 0;
    while (start <= content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos) {
            end = content.size();
        }
        const std::string_view line =
            StripTags(content.substr(start, end - start), text.richText, buffer);
        if (layout.runs.size() <= layout.lines) {
            layout.runs.emplace_back().quads.reserve(std::max<std::size_t>(line.size(), 32));
        }
        _painter.LayoutText(line, size, text.font, scale, layout.runs[layout.lines++]);
        start = end + 1;
    }
    return layout;
}

void SdlRenderer::DrawText(const engine::UIDrawItem& item) {
    const auto& text = static_cast<const engine::Text&>(*item.graphic);
    if (text.GetText().empty()) {
        return;
    }
    // Glyphs come from the atlas of the text's own size, drawn at its scale on screen (its
    // own and its parents'), so a pop makes no atlas for every size it passes through.
    const auto size = static_cast<float>(std::max(text.fontSize, 1));
    const float scale = item.scale;
    if (!(size * scale >= 1.0f)) {
        return;  // scaled down to nothing
    }
    // Laid out again only when the string or its size changed: a still label or a score
    // between hits costs its quads alone.
    const TextLayout& layout = LayoutOf(text, size, scale);
    const TextPlace place = PlaceText(item, layout);
    float top = place.top;
    for (std::size_t i = 0; i < layout.lines; ++i) {
        const GlyphRun& run = layout.runs[i];
        if (text.shadowColor.a > 0.0f) {
            engine::Color shade = text.shadowColor;
            shade.a *= item.color.a;
            _painter.DrawRun(
                run, engine::Vector2{place.x, top - place.lineHeight} + text.shadowOffset * scale,
                shade, place.align);
        }
        _painter.DrawRun(run, {place.x, top - place.lineHeight}, item.color, place.align);
        top -= place.lineHeight;
    }
}

SdlRenderer::TextPlace SdlRenderer::PlaceText(const engine::UIDrawItem& item,
                                              const TextLayout& layout) {
    const auto& text = static_cast<const engine::Text&>(*item.graphic);
    const engine::Rect r = item.screenRect;
    const float lineHeight = layout.lineHeight;
    const int anchor = static_cast<int>(text.alignment);
    const int column = anchor % 3;  // left, centre, right
    const int row = anchor / 3;     // upper, middle, lower
    const float block = lineHeight * static_cast<float>(layout.lines);
    TextPlace place;
    place.top = row == 0 ? r.yMax() : row == 1 ? r.y + (r.height + block) * 0.5f : r.y + block;
    place.align = column == 0   ? TextAlign::Left
                  : column == 1 ? TextAlign::Center
                                : TextAlign::Right;
    place.x = column == 0 ? r.x : column == 1 ? r.x + r.width * 0.5f : r.xMax();
    place.lineHeight = lineHeight;
    return place;
}

namespace {

// A camera's viewport in whole pixels of a target `height` pixels high, y down, as SDL wants.
SDL_Rect ViewportPixels(const engine::Camera& camera, int height) {
    const engine::Rect view = camera.PixelRect();
    const int left = static_cast<int>(std::lround(view.x));
    const int right = static_cast<int>(std::lround(view.xMax()));
    const int top = height - static_cast<int>(std::lround(view.yMax()));
    const int bottom = height - static_cast<int>(std::lround(view.y));
    return {left, top, right - left, bottom - top};
}

bool CoversTarget(const SDL_Rect& rect, int width, int height) {
    return rect.x <= 0 && rect.y <= 0 && rect.x + rect.w >= width && rect.y + rect.h >= height;
}

}  // namespace

void SdlRenderer::FindStraight(engine::Runtime& runtime, int width, int height) {
    _straight.camera = nullptr;
    for (const engine::Camera* camera : runtime.Cameras()) {
        const engine::RenderTexture* texture = camera->targetTexture;
        if (texture == nullptr || texture->Width() != width || texture->Height() != height ||
            ToBytes(camera->backgroundColor).a != 0) {
            continue;
        }
        // Shown once, by one image, and drawn by this camera alone.
        std::size_t shown = _uiItems.size();
        bool once = true;
        for (std::size_t i = 0; i < _uiItems.size() && once; ++i) {
            const engine::UIDrawItem& item = _uiItems[i];
            if (item.kind == engine::Graphic::Kind::RawImage &&
                static_cast<const engine::RawImage&>(*item.graphic).texture == texture) {
                once = shown == _uiItems.size();
                shown = i;
            }
        }
        for (const engine::Camera* other : runtime.Cameras()) {
            once = once && (other == camera || other->targetTexture != texture);
        }
        if (!once || shown == _uiItems.size()) {
            continue;
        }
        const engine::UIDrawItem& item = _uiItems[shown];
        const SDL_Color tint = ToBytes(item.color);
        const engine::Rect uv = static_cast<const engine::RawImage&>(*item.graphic).uvRect;
        if (item.rotationDegrees != 0.0f || item.clipped || !UvInside(uv) || tint.r != 255 ||
            tint.g != 255 || tint.b != 255 || tint.a != 255) {
            continue;
        }
        // Pixel for pixel: each texel lands within half a pixel of the screen pixel it would be
        // drawn on straight.
        const SDL_Rect source = UvPixels(uv, width, height);
        const engine::Rect r = item.screenRect;
        const float top = static_cast<float>(height) - r.yMax();
        constexpr float kHalf = 0.5f + 1e-3f;
        auto near = [](float a, int b) { return std::fabs(a - static_cast<float>(b)) <= kHalf; };
        if (source.w <= 0 || source.h <= 0 || !near(r.x, source.x) || !near(top, source.y) ||
            !near(r.xMax(), source.x + source.w) || !near(top + r.height, source.y + source.h)) {
            continue;
        }
        SDL_Rect clip;
        const SDL_Rect view = ViewportPixels(*camera, height);
        if (SDL_IntersectRect(&source, &view, &clip) != SDL_TRUE) {
            clip = SDL_Rect{0, 0, 0, 0};
        }
        _straight.camera = camera;
        _straight.uiItem = shown;
        _straight.clip = clip;
        _straight.runtime = &runtime;
        CollectWorld(runtime, *camera, _straight.items);
        _straight.bounds.clear();
        _straight.signatures.clear();
        for (const DrawItem& drawn : _straight.items) {
            float area = 0.0f;
            SDL_Rect bounds{};
            _straight.signatures.push_back(Signature(*camera, *drawn.sprite, area, bounds));
            _straight.bounds.push_back(bounds);
        }
        return;
    }
}

void SdlRenderer::DrawStraight() {
    const engine::Camera& camera = *_straight.camera;
    _painter.Flush();
    SetClip(&_straight.clip);
    // It is part of the world on screen: it shakes with it.
    _painter.Begin(_painter.Width(), _painter.Height(), _shake);
    for (std::size_t i = 0; i < _straight.items.size(); ++i) {
        if (InPass(_straight.bounds[i])) {
            DrawSprite(camera, *_straight.items[i].sprite);
        }
    }
    DrawParticles(*_straight.runtime, camera);
    _painter.Flush();
    _painter.Begin(_painter.Width(), _painter.Height(), {});
    SetClip(nullptr);
}

void SdlRenderer::DrawWorld(engine::Runtime& runtime, const engine::Camera& camera) {
    CollectWorld(runtime, camera);
    DrawWorldFrom(runtime, camera, 0);
}

void SdlRenderer::CollectWorld(engine::Runtime& runtime, const engine::Camera& camera,
                               std::vector<DrawItem>& into) {
    into.clear();
    const engine::Transform& view = camera.GetTransform();
    const engine::Quaternion toView = view.Rotation().Inverse();
    for (engine::SpriteRenderer* sprite : runtime.Sprites()) {
        if (!camera.Draws(sprite->GetGameObject())) {
            continue;
        }
        const engine::Vector3 local =
            toView * (sprite->GetTransform().Position() - view.Position());
        if (local.z > camera.nearClipPlane && local.z < camera.farClipPlane) {
            into.push_back({sprite, local.z, into.size()});
        }
    }
    // std::sort with a total order: std::stable_sort takes a heap buffer every frame.
    std::sort(into.begin(), into.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.sprite->sortingOrder != b.sprite->sortingOrder) {
            return a.sprite->sortingOrder < b.sprite->sortingOrder;
        }
        if (a.depth != b.depth) {
            return a.depth > b.depth;
        }
        return a.order < b.order;
    });
}

void SdlRenderer::DrawWorldFrom(engine::Runtime& runtime, const engine::Camera& camera,
                                std::size_t first, bool still) {
    for (std::size_t i = first; i < _items.size(); ++i) {
        if (still && i == _still.first) {
            DrawStill(_shake);
            i += _still.drawn.size() - 1;
            continue;
        }
        if (_passClipped && i < _itemBounds.size() && !InPass(_itemBounds[i])) {
            continue;
        }
        DrawSprite(camera, *_items[i].sprite);
    }
    DrawParticles(runtime, camera);
}

std::uint64_t SdlRenderer::Signature(const engine::Camera& camera,
                                     const engine::SpriteRenderer& sprite, float& area,
                                     SDL_Rect& bounds) const {
    Hasher h;
    h.Mix(&sprite);
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    bool firstCorner = true;
    for (const engine::Vector3& corner : sprite.WorldCorners()) {
        const engine::Vector3 p = camera.WorldToScreenPoint(corner);
        h.Mix(p.x).Mix(p.y);
        x0 = firstCorner ? p.x : std::min(x0, p.x);
        y0 = firstCorner ? p.y : std::min(y0, p.y);
        x1 = firstCorner ? p.x : std::max(x1, p.x);
        y1 = firstCorner ? p.y : std::max(y1, p.y);
        firstCorner = false;
    }
    area = sprite.color.a > 0.0f || sprite.outlineWidth > 0.0f ? (x1 - x0) * (y1 - y0) : 0.0f;
    // The world shakes by the painter's offset, which the frame's look as a whole holds.
    const float shake = std::max(std::fabs(_shake.x), std::fabs(_shake.y));
    bounds = PixelBounds(x0, y0, x1, y1, _screen != nullptr ? _screen->Height() : 0, 3.0f + shake);
    h.Mix(sprite.color).Mix(sprite.outlineColor).Mix(sprite.outlineWidth).Mix(sprite.shape);
    h.MixString(sprite.spriteName);
    return h.Value();
}

void SdlRenderer::DrawIntoTarget(engine::Runtime& runtime, const engine::Camera& camera,
                                 engine::Vector2 shake) {
    Target* target = TargetOf(*camera.targetTexture);
    if (target->texture == nullptr) {
        return;
    }
    SDL_SetRenderTarget(_renderer, target->texture);
    if (_software && DrawIntoPixels(runtime, camera, *target, shake)) {
        return;
    }
    // Cleared to the background colour times its alpha, as everything drawn over it will be.
    const SDL_Color bg = ToBytes(TargetTint(camera.backgroundColor, target->premultiplied));
    SDL_SetRenderDrawColor(_renderer, bg.r, bg.g, bg.b, bg.a);
    // A texture left behind while pixman drew into the pixels holds older frames: cleared whole.
    const bool sameClear = bg.r == target->cleared.r && bg.g == target->cleared.g &&
                           bg.b == target->cleared.b && bg.a == target->cleared.a &&
                           !target->textureBehind;
    if (target->sparse && sameClear) {
        // Notes over a clear layer cover a few percent of it: clearing what they covered is
        // the same picture as clearing it all, for a fraction of the pixels.
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        if (_software) {
            for (const SDL_Rect& r : target->drawn.Rects()) {
                SDL_RenderFillRect(_renderer, &r);
                ++_drawCalls;
            }
        } else {
            // One batch of always as many quads, as the target is shown: Mesa's llvmpipe
            // allocates for fills, and for batches whose size changes.
            _painter.Begin(target->width, target->height);
            const std::span<const SDL_Rect> rects = target->drawn.Rects();
            for (std::size_t i = 0; i < Damage::kCapacity; ++i) {
                _painter.FillFlat(i < rects.size() ? rects[i] : SDL_Rect{0, 0, 0, 0}, bg);
            }
            _painter.Flush();
        }
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    } else {
        SDL_RenderClear(_renderer);
        ++_drawCalls;
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);  // SDL starts unblended
    }
    // Shown rect by rect only when what lies outside them adds nothing over the screen.
    target->sparse = bg.a == 0;
    target->cleared = bg;
    target->drawn.Clear();
    // What it draws is part of the world on screen, so it shakes with it, in its own pixels.
    const float perScreenPixel = static_cast<float>(target->width) /
                                 static_cast<float>(std::max(runtime.GetScreen().Width(), 1));
    // Nothing of it may spill into the letterbox bars around its viewport.
    const SDL_Rect view = ViewportPixels(camera, target->height);
    const bool clipped = !CoversTarget(view, target->width, target->height);
    if (clipped) {
        SDL_RenderSetClipRect(_renderer, &view);
    }
    _painter.Begin(target->width, target->height, shake * perScreenPixel);
    _painter.TrackDamage(&target->drawn);
    DrawWorld(runtime, camera);
    _painter.Flush();
    _painter.TrackDamage(nullptr);
    KeepPixels(*target);
    if (clipped) {
        SDL_RenderSetClipRect(_renderer, nullptr);
    }
}

bool SdlRenderer::DrawIntoPixels(engine::Runtime& runtime, const engine::Camera& camera,
                                 Target& target, engine::Vector2 shake) {
    const SDL_Color bg = ToBytes(TargetTint(camera.backgroundColor, target.premultiplied));
    SurfaceCompositor& direct = _painter.Direct();
    if (bg.a != 0 || !direct.HasSurface() || _frame < target.throughSdlUntil) {
        return false;
    }
    if (!target.SizePixels()) {
        return false;
    }
    if (!direct.DrawInto(&target.pixels, ViewportPixels(camera, target.height))) {
        return false;
    }
    if (target.pixelsClear) {
        // Only where the last frame drew holds anything.
        target.ForEachDrawn([&](const SDL_Rect& part) {
            for (int y = part.y; y < part.y + part.h; ++y) {
                std::fill_n(reinterpret_cast<std::uint32_t*>(target.pixels.Row(y)) + part.x, part.w,
                            0u);
            }
            return true;
        });
    } else {
        for (int y = 0; y < target.height; ++y) {
            std::fill_n(reinterpret_cast<std::uint32_t*>(target.pixels.Row(y)), target.width, 0u);
        }
    }
    target.pixelsClear = true;
    target.drawn.Clear();
    // SDL's target is the texture meanwhile, so what only SDL draws lands there, not on the
    // screen; then the layer is drawn again through SDL, all of it.
    const std::uint64_t throughSdl = _painter.SdlDraws();
    const float perScreenPixel = static_cast<float>(target.width) /
                                 static_cast<float>(std::max(runtime.GetScreen().Width(), 1));
    _painter.Begin(target.width, target.height, shake * perScreenPixel);
    _painter.TrackDamage(&target.drawn);
    DrawWorld(runtime, camera);
    _painter.Flush();
    _painter.TrackDamage(nullptr);
    direct.DrawInto(nullptr, {});
    if (_painter.SdlDraws() != throughSdl) {
        // Not tried again for a second: a layer drawn twice a frame costs more than SDL alone.
        target.throughSdlUntil = _frame + 60;
        target.pixelsClear = false;
        target.cleared = SDL_Color{1, 1, 1, 1};  // no longer what the texture holds: cleared whole
        return false;
    }
    target.sparse = true;
    target.cleared = bg;
    target.pixelsValid = true;
    target.textureBehind = true;
    return true;
}

void SdlRenderer::ShowPixelsInTexture(Target& target) {
    if (!target.textureBehind) {
        return;
    }
    target.textureBehind = false;
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    SDL_SetRenderTarget(_renderer, target.texture);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
    SDL_RenderClear(_renderer);
    SDL_SetRenderTarget(_renderer, previous);
    if (_clipSet) {
        SDL_RenderSetClipRect(_renderer, &_clip);
    }
    // As SDL would have drawn them over clear: colours times alpha.
    target.ForEachDrawn([&](const SDL_Rect& part) {
        SDL_UpdateTexture(target.texture, &part,
                          target.pixels.Row(part.y) + static_cast<std::ptrdiff_t>(part.x) * 4,
                          target.pixels.Stride());
        return true;
    });
}

void SdlRenderer::Render(engine::Runtime& runtime) {
    ++_frame;
    // SDL's renderer starts unblended; all drawn here blends unless it says otherwise (a menu's
    // first frames drew their feathered rims solid until something set the blend).
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    const engine::Screen& screen = runtime.GetScreen();
    const int width = screen.Width();
    const int height = screen.Height();
    _effects.Advance(runtime.GetTime().DeltaTime());
    // The world shakes by whole pixels, as its cached layers do: a sprite then lands on the
    // same pixels it covers still, moved, so its art and its copies serve as they are.
    const engine::Vector2 shake =
        _effects.ShakePixels(static_cast<float>(width), static_cast<float>(height));
    _screen = &screen;
    _atlas->SetTargetSize(width, height);
    if (_atlas->Generation() != _copiedGeneration || _atlas.get() != _copiedAtlas) {
        _painter.DropCopies();  // their pages were made again
        _copiedGeneration = _atlas->Generation();
        _copiedAtlas = _atlas.get();
    }
    _painter.NextFrame();
    if (const engine::Camera* main = runtime.MainCamera()) {
        PrewarmScene(runtime, *main);
    }

    _shake = shake;
    _uiItems.clear();
    runtime.UI().BuildDrawList(_uiItems);
    FindStraight(runtime, width, height);
    // Render textures first: the UI may show them.
    bool drewTargets = false;
    for (const engine::Camera* camera : runtime.Cameras()) {
        if (camera->targetTexture != nullptr && camera != _straight.camera) {
            DrawIntoTarget(runtime, *camera, shake);
            drewTargets = true;
        }
    }
    if (drewTargets) {
        SDL_SetRenderTarget(_renderer, nullptr);
    }

    const engine::Camera* main = runtime.MainCamera();
    const bool mainOnScreen = main != nullptr && main->targetTexture == nullptr;
    _worldRect = mainOnScreen ? ViewportPixels(*main, height) : SDL_Rect{0, 0, width, height};
    if (mainOnScreen) {
        CollectWorld(runtime, *main);
    }
    if (ScreenKept()) {
        HoldSky();
    }
    UpdateBackground(width, height, mainOnScreen ? main : nullptr);
    _stillShown = mainOnScreen && UpdateStill(width, height, *main);
    // Under an opaque backdrop over the whole screen (the menu's) neither the sky nor the world
    // shows: the screen is cleared to the backdrop's colour, which also keeps the world from
    // bleeding through its soft outer pixel.
    const std::size_t cover = OpaqueCover(width, height);
    // The software renderer's screen keeps its pixels between frames. A GPU's buffer once
    // shown holds nothing defined unless its surface says so (and a texture kept in its place
    // costs, on Mesa's llvmpipe, more to show each frame than drawing the frame whole does).
    bool partial =
        _partialRedraw && ScreenKept() &&
        PlanDamage(runtime, main, mainOnScreen, cover, _software ? 1 : _backBuffer.Age());
    SDL_Rect to;
    SDL_Point by;
    if (partial && _damage.Shift(to, by)) {
        // A scroll view moved by whole pixels: its pixels move along, and only what it
        // uncovers and what changed besides are drawn.
        partial = MoveScreen(to, by);
        _framesMoved += partial ? 1 : 0;
    }
    if (!partial) {
        DrawScreen(runtime, main, mainOnScreen, cover, nullptr);
        _pixelsDrawn += static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    } else {
        const std::uint64_t textured = _painter.TexturedOnScreen();
        _painter.KeepUndamagedCopies(_damage.Rects());
        for (const SDL_Rect& r : _damage.Rects()) {
            DrawScreen(runtime, main, mainOnScreen, cover, &r);
        }
        _pixelsDrawn += static_cast<std::uint64_t>(_damage.Area());
        if (_software && _painter.TexturedOnScreen() != textured) {
            // SDL's software triangles came out other than whole ones would at the clip's
            // edges: the next frame is drawn whole again.
            _damage.Forget();
        }
    }
    ReleaseUnusedTargets();
    if (_present) {
        SDL_RenderPresent(_renderer);
    }
}

void SdlRenderer::DrawScreen(engine::Runtime& runtime, const engine::Camera* main,
                             bool mainOnScreen, std::size_t cover, const SDL_Rect* clip) {
    const int width = _screen->Width();
    const int height = _screen->Height();
    _passClipped = clip != nullptr;
    if (clip != nullptr) {
        _passClip = *clip;
    }
    SetClip(nullptr);
    _painter.Begin(width, height, _shake);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    if (cover != kNoCover) {
        const SDL_Color c = ToBytes(_uiItems[cover].color);
        SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, 255);
        if (clip != nullptr) {
            // SDL's clear ignores the clip.
            SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(_renderer, clip);
            SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        } else {
            SDL_RenderClear(_renderer);
        }
        ++_drawCalls;
    } else {
        DrawSky(h, _shake);
        if (mainOnScreen) {
            DrawWorldFrom(runtime, *main, _backgroundItems, _stillShown);
        }
        for (const engine::Camera* camera : runtime.Cameras()) {
            if (camera != main && !camera->isMain && camera->targetTexture == nullptr) {
                DrawWorld(runtime, *camera);
            }
        }
    }

    _painter.Flush();
    if (cover == kNoCover && mainOnScreen && !CoversTarget(_worldRect, width, height)) {
        // The letterbox bars, over whatever of the world reached past its frame.
        const SDL_Color bar = ToBytes(main->backgroundColor.WithAlpha(1.0f));
        const SDL_Rect& v = _worldRect;
        const std::array<SDL_Rect, 4> sides{
            SDL_Rect{0, 0, width, v.y}, SDL_Rect{0, v.y + v.h, width, height - v.y - v.h},
            SDL_Rect{0, v.y, v.x, v.h}, SDL_Rect{v.x + v.w, v.y, width - v.x - v.w, v.h}};
        // An empty side is left out: SDL fills a column even for a rectangle of no width.
        std::array<SDL_Rect, 4> bars{};
        int count = 0;
        for (const SDL_Rect& side : sides) {
            if (side.w > 0 && side.h > 0) {
                bars[static_cast<std::size_t>(count++)] = side;
            }
        }
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, bar.r, bar.g, bar.b, 255);
        SDL_RenderFillRects(_renderer, bars.data(), count);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        ++_drawCalls;
    }
    _painter.Begin(width, height, {});  // the UI and overlays stay still
    DrawUI(cover == kNoCover ? 0 : cover + 1);
    for (Overlay& overlay : _overlays) {
        overlay(_painter, runtime);
    }
    if (const float edge = _effects.EdgeAlpha(w, h); edge > 0.0f) {
        const engine::Color red{0.9f, 0.05f, 0.05f, 0.65f * edge};
        const float band = std::min(w, h) * 0.08f;
        _painter.FillEdgeGlow({0, 0, band, h}, red, 0);
        _painter.FillEdgeGlow({w - band, 0, band, h}, red, 1);
        _painter.FillEdgeGlow({0, 0, w, band}, red, 2);
        _painter.FillEdgeGlow({0, h - band, w, band}, red, 3);
    }
    _painter.Flush();
    _passClipped = false;
    SetClip(nullptr);
}

void SdlRenderer::SetClip(const SDL_Rect* rect) {
    SDL_Rect clip{};
    bool set = false;
    if (rect != nullptr && _passClipped) {
        set = true;
        if (SDL_IntersectRect(rect, &_passClip, &clip) != SDL_TRUE) {
            clip = SDL_Rect{_passClip.x, _passClip.y, 0, 0};  // nothing shows
        }
    } else if (rect != nullptr || _passClipped) {
        set = true;
        clip = rect != nullptr ? *rect : _passClip;
    }
    if (!set && !_clipSet) {
        return;  // none, as before: SDL need not hear of it
    }
    _clipSet = set;
    _clip = clip;
    if (!set) {
        SDL_RenderSetClipRect(_renderer, nullptr);
    } else if (clip.w > 0 && clip.h > 0) {
        SDL_RenderSetClipRect(_renderer, &clip);
    } else {
        // SDL takes an empty rect for no clip at all: a pixel off the screen clips everything.
        const SDL_Rect none{-2, -2, 1, 1};
        SDL_RenderSetClipRect(_renderer, &none);
    }
}

bool SdlRenderer::CanMoveScreen() const {
    return _software ? _painter.Direct().HasSurface()
                     : _backBuffer.Known() && _screenCopy.Available();
}

bool SdlRenderer::MoveScreen(const SDL_Rect& to, SDL_Point by) {
    SetClip(nullptr);
    const bool moved = _software ? _painter.Direct().Move(to, by) : _screenCopy.Move(to, by);
    ++_drawCalls;
    if (!moved) {
        _damage.Forget();  // what the damage assumed did not happen
        return false;
    }
    return true;
}

bool SdlRenderer::InPass(const SDL_Rect& bounds) const {
    if (!_passClipped) {
        return true;
    }
    return SDL_HasIntersection(&bounds, &_passClip) == SDL_TRUE;
}

bool SdlRenderer::PlanDamage(engine::Runtime& runtime, const engine::Camera* main,
                             bool mainOnScreen, std::size_t cover, int age) {
    const int width = _screen->Width();
    const int height = _screen->Height();
    Hasher whole;
    whole.Mix(_painter.Direct().Surface()).Mix(_atlas->Generation());
    whole.Mix(_atlas.get()).Mix(_painter.InexactCopies()).Mix(cover).Mix(mainOnScreen);
    whole.Mix(_worldRect).Mix(_straight.camera);
    if (cover != kNoCover) {
        whole.Mix(_uiItems[cover].color);
    }
    if (mainOnScreen) {
        whole.Mix(main->backgroundColor);
    }
    _damage.Begin(width, height, whole.Value(), age);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // What the frame cannot follow is drawn whole: the overlays' own drawing and the world of
    // a second camera.
    bool follows = _overlays.empty();
    for (const engine::Camera* camera : runtime.Cameras()) {
        follows = follows && (camera == main || camera->isMain || camera->targetTexture != nullptr);
    }
    if (!follows) {
        _damage.DrawWhole();
        return false;
    }
    if (cover == kNoCover) {
        MarkSky();
        if (mainOnScreen) {
            for (std::size_t i = _backgroundItems; i < _items.size(); ++i) {
                // The still layer's sprites show its pixels, which change when it is made again.
                const bool still =
                    _stillShown && i >= _still.first && i < _still.first + _still.drawn.size();
                // The world shakes; its marks' bounds have room for that.
                Hasher h;
                h.Mix(_signatures[i]).Mix(_shake);
                if (still) {
                    h.Mix(_stillVersion);
                }
                _damage.Add(FrameDamage::Layer::World, _itemBounds[i], h.Value());
            }
            MarkParticles(runtime, *main);
        }
    }
    MarkUI(cover == kNoCover ? 0 : cover + 1);
    // The red edge's four bands, at its strength now.
    const float edge = _effects.EdgeAlpha(w, h);
    const int band = static_cast<int>(std::ceil(std::min(w, h) * 0.08f)) + 2;
    for (const SDL_Rect r :
         {SDL_Rect{0, 0, band, height}, SDL_Rect{width - band, 0, band, height},
          SDL_Rect{0, 0, width, band}, SDL_Rect{0, height - band, width, band}}) {
        _damage.Add(FrameDamage::Layer::Ui, edge > 0.0f ? r : SDL_Rect{0, 0, 0, 0},
                    Hasher().Mix(edge).Value());
    }
    // Tiles of 32 pixels. Each rect is a pass over the frame, with costs of its own:
    // neighbours are one rect where that adds little, and a frame changed over most of the
    // screen is drawn whole.
    const std::int64_t screen = static_cast<std::int64_t>(width) * height;
    _damage.Finish(12, 32, 0.55, screen / 50);
    return !_damage.Whole();
}

void SdlRenderer::MarkSky() {
    const SDL_Rect& area = _worldRect;
    if (_background.valid && !_background.failed) {
        // It shakes with the world.
        _damage.Add(FrameDamage::Layer::Sky, area,
                    Hasher().Mix(_backgroundVersion).Mix(_shake).Value());
        return;
    }
    for (std::size_t b = 0; b < _sky.looks.size(); ++b) {
        const int y = static_cast<int>(b) * _skyBand;
        _damage.Add(FrameDamage::Layer::Sky,
                    SDL_Rect{area.x, area.y + y, area.w, std::min(_skyBand, area.h - y)},
                    Hasher().Mix(_sky.looks[b]).Mix(_sky.stars).Value());
    }
}

template <typename F>
void SdlRenderer::ForEachParticle(engine::Runtime& runtime, const engine::Camera& camera, F f) {
    const engine::Transform& view = camera.GetTransform();
    const engine::Vector3 right = view.Rotation() * engine::Vector3{1.0f, 0.0f, 0.0f};
    // The world shakes by the painter's offset; the bounds have room for it.
    const float shake = std::max(std::fabs(_shake.x), std::fabs(_shake.y));
    const int height = _screen->Height();
    for (const engine::ParticleEffect* effect : runtime.Effects().Effects()) {
        if (!effect->GetGameObject().ActiveInHierarchy() ||
            !camera.Draws(effect->GetGameObject())) {
            continue;
        }
        for (const engine::Particle& particle : effect->Particles()) {
            const engine::Vector3 centre = camera.WorldToScreenPoint(particle.position);
            if (centre.z <= camera.nearClipPlane) {
                continue;
            }
            const engine::Vector3 edge =
                camera.WorldToScreenPoint(particle.position + right * (particle.size * 0.5f));
            const float radius = std::hypot(edge.x - centre.x, edge.y - centre.y);
            f(engine::Vector2{centre.x, centre.y}, radius, particle.color,
              PixelBounds(centre.x - radius, centre.y - radius, centre.x + radius,
                          centre.y + radius, height, 2.0f + shake));
        }
    }
}

void SdlRenderer::MarkParticles(engine::Runtime& runtime, const engine::Camera& camera) {
    ForEachParticle(
        runtime, camera,
        [this](engine::Vector2 centre, float radius, engine::Color color, const SDL_Rect& bounds) {
            _damage.Add(FrameDamage::Layer::Particles, bounds,
                        Hasher().Mix(centre).Mix(radius).Mix(color).Mix(_shake).Value());
        });
}

SDL_Rect SdlRenderer::TextBounds(const engine::UIDrawItem& item) {
    const auto& text = static_cast<const engine::Text&>(*item.graphic);
    const auto size = static_cast<float>(std::max(text.fontSize, 1));
    if (text.GetText().empty() || !(size * item.scale >= 1.0f)) {
        return {0, 0, 0, 0};
    }
    const TextLayout& layout = LayoutOf(text, size, item.scale);
    const TextPlace place = PlaceText(item, layout);
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    bool any = false;
    float top = place.top;
    for (std::size_t i = 0; i < layout.lines; ++i) {
        const GlyphRun& run = layout.runs[i];
        const float left = run.Left(place.x, place.align);
        const float baseline = top - place.lineHeight + run.baseline;
        for (const GlyphRun::Quad& q : run.quads) {
            const float qx0 = left + q.pen + q.x;
            const float qy1 = baseline + q.top;
            x0 = any ? std::min(x0, qx0) : qx0;
            x1 = any ? std::max(x1, qx0 + q.w) : qx0 + q.w;
            y0 = any ? std::min(y0, qy1 - q.h) : qy1 - q.h;
            y1 = any ? std::max(y1, qy1) : qy1;
            any = true;
        }
        top -= place.lineHeight;
    }
    if (!any) {
        return {0, 0, 0, 0};
    }
    const engine::Vector2 shadow =
        text.shadowColor.a > 0.0f ? text.shadowOffset * item.scale : engine::Vector2{};
    return PixelBounds(std::min(x0, x0 + shadow.x), std::min(y0, y0 + shadow.y),
                       std::max(x1, x1 + shadow.x), std::max(y1, y1 + shadow.y), _screen->Height(),
                       2.0f);
}

void SdlRenderer::MarkShownTarget(const engine::UIDrawItem& item, const SDL_Rect& bounds) {
    const auto& raw = static_cast<const engine::RawImage&>(*item.graphic);
    if (raw.texture == nullptr) {
        return;  // a plain rect, which its mark follows
    }
    const Target* target = TargetOf(*raw.texture);
    if (target->texture == nullptr) {
        return;
    }
    // A camera draws it afresh each frame: where it drew, now and in the last frame, changes.
    const engine::Rect uv = raw.uvRect;
    const bool inside = UvInside(uv);
    if (!target->sparse || item.rotationDegrees != 0.0f || !inside) {
        _damage.AddChanging(bounds);
        return;
    }
    const SDL_Rect source = UvPixels(uv, target->width, target->height);
    if (source.w <= 0 || source.h <= 0) {
        return;
    }
    const engine::Rect r = item.screenRect;
    const float top = static_cast<float>(_screen->Height()) - r.yMax();
    const float kx = r.width / static_cast<float>(source.w);
    const float ky = r.height / static_cast<float>(source.h);
    for (const SDL_Rect& drawn : target->drawn.Rects()) {
        SDL_Rect part;
        if (SDL_IntersectRect(&drawn, &source, &part) != SDL_TRUE) {
            continue;
        }
        const float x0 = r.x + static_cast<float>(part.x - source.x) * kx;
        const float y0 = top + static_cast<float>(part.y - source.y) * ky;
        const auto left = static_cast<int>(std::floor(x0)) - 2;
        const auto upper = static_cast<int>(std::floor(y0)) - 2;
        _damage.AddChanging(
            {left, upper,
             static_cast<int>(std::ceil(x0 + static_cast<float>(part.w) * kx)) + 2 - left,
             static_cast<int>(std::ceil(y0 + static_cast<float>(part.h) * ky)) + 2 - upper});
    }
}

void SdlRenderer::MarkStraight() {
    const SDL_Rect& clip = _straight.clip;
    for (std::size_t i = 0; i < _straight.items.size(); ++i) {
        SDL_Rect shown;
        if (SDL_IntersectRect(&_straight.bounds[i], &clip, &shown) != SDL_TRUE) {
            shown = SDL_Rect{0, 0, 0, 0};
        }
        // After the main camera's marks; it shakes with the world.
        _damage.Add(FrameDamage::Layer::World, shown,
                    Hasher().Mix(_straight.signatures[i]).Mix(_shake).Mix(clip).Value());
    }
    MarkParticles(*_straight.runtime, *_straight.camera);
}

void SdlRenderer::MarkUI(std::size_t from) {
    const int height = _screen->Height();
    _uiBounds.resize(_uiItems.size());
    // A scroll view whose pixels the screen can move: the first one drawn. What it holds is
    // marked apart, without its place, which the move follows.
    const void* view = nullptr;
    engine::Rect viewRect{};
    if (CanMoveScreen()) {
        for (std::size_t i = from; i < _uiItems.size() && view == nullptr; ++i) {
            view = _uiItems[i].scrollView;
            viewRect = _uiItems[i].scrollViewRect;
        }
    }
    if (view != nullptr) {
        _damage.Scrolls(ClipPixels(viewRect, height));
    }
    for (std::size_t i = from; i < _uiItems.size(); ++i) {
        const engine::UIDrawItem& item = _uiItems[i];
        SDL_Rect& bounds = _uiBounds[i];
        bounds = SDL_Rect{0, 0, 0, 0};
        if (item.color.a <= 0.0f || item.screenRect.width <= 0.0f ||
            item.screenRect.height <= 0.0f) {
            continue;  // not drawn
        }
        const bool scrolled = view != nullptr && item.scrollView == view;
        const engine::Rect& r = item.screenRect;
        Hasher h;
        h.Mix(item.graphic).Mix(item.kind).Mix(item.rotationDegrees);
        if (scrolled) {
            h.Mix(r.width).Mix(r.height);
        } else {
            h.Mix(r);
        }
        h.Mix(item.pivot).Mix(item.scale).Mix(item.color).Mix(item.clipped);
        if (item.kind == engine::Graphic::Kind::Text) {
            const auto& text = static_cast<const engine::Text&>(*item.graphic);
            h.MixString(text.GetText()).Mix(text.fontSize).Mix(text.alignment).Mix(text.font);
            h.Mix(text.richText).Mix(text.shadowColor).Mix(text.shadowOffset);
            bounds = TextBounds(item);
        } else {
            std::array<engine::Vector2, 4> corners{};
            RectPoints(item, item.screenRect, corners);
            float x0 = corners[0].x;
            float y0 = corners[0].y;
            float x1 = x0;
            float y1 = y0;
            for (const engine::Vector2& c : corners) {
                x0 = std::min(x0, c.x);
                y0 = std::min(y0, c.y);
                x1 = std::max(x1, c.x);
                y1 = std::max(y1, c.y);
            }
            bounds = PixelBounds(x0, y0, x1, y1, height, 2.0f);
            if (item.kind == engine::Graphic::Kind::Image) {
                const auto& image = static_cast<const engine::Image&>(*item.graphic);
                h.MixString(image.spriteName).Mix(image.type).Mix(image.FillAmount());
                h.Mix(image.fillMethod).Mix(image.fillOrigin).Mix(image.fillClockwise);
                h.Mix(image.preserveAspect);
            } else {
                const auto& raw = static_cast<const engine::RawImage&>(*item.graphic);
                h.Mix(raw.texture).Mix(raw.uvRect);
                if (_straight.camera != nullptr && i == _straight.uiItem) {
                    MarkStraight();
                } else {
                    MarkShownTarget(item, bounds);
                }
            }
        }
        if (item.clipped) {
            const engine::Rect& c = item.clipRect;
            if (!scrolled) {
                h.Mix(c);
            } else if (c == viewRect) {
                h.Mix(true);  // what the view cuts off, the move leaves outside it
            } else {
                // A mask of its own within the view, which moves with it.
                h.Mix(false).Mix(c.x - r.x).Mix(c.y - r.y).Mix(c.width).Mix(c.height);
            }
            const SDL_Rect mask = PixelBounds(c.x, c.y, c.xMax(), c.yMax(), height, 1.0f);
            if (SDL_IntersectRect(&bounds, &mask, &bounds) != SDL_TRUE) {
                bounds = SDL_Rect{0, 0, 0, 0};
            }
        }
        if (scrolled) {
            _damage.AddScrolled(bounds, h.Value(), reinterpret_cast<std::uintptr_t>(item.graphic),
                                SDL_FPoint{r.x, static_cast<float>(height) - r.yMax()});
        } else {
            _damage.Add(FrameDamage::Layer::Ui, bounds, h.Value());
        }
    }
}

SDL_Color SdlRenderer::SkyColor(const SkyBands::Look& look, float t) {
    // t runs from the top of the sky (0) to its bottom edge (1).
    auto channel = [t](float from, float to) {
        return static_cast<Uint8>(
            std::lround(std::clamp(to + (from - to) * t, 0.0f, 1.0f) * 255.0f));
    };
    return {channel(look.bottom.r, look.top.r), channel(look.bottom.g, look.top.g),
            channel(look.bottom.b, look.top.b), 255};
}

void SdlRenderer::HoldSky() {
    engine::Color bottom;
    engine::Color top;
    float stars = 0.0f;
    SkyLook(bottom, top, stars);
    const SkyBands::Look now{bottom, top};
    const SDL_Rect& area = _worldRect;
    const auto bands = static_cast<std::size_t>((std::max(area.h, 0) + _skyBand - 1) / _skyBand);
    const bool same = _sky.looks.size() == bands && _sky.area.x == area.x &&
                      _sky.area.y == area.y && _sky.area.w == area.w && _sky.area.h == area.h &&
                      _sky.stars == stars;
    if (!same) {
        _sky.looks.assign(bands, now);
        _sky.area = area;
        _sky.stars = stars;
        return;
    }
    // How far a band's look is from the sky's now, in levels, at its edges (the gradient is
    // linear between them).
    const auto h = static_cast<float>(std::max(area.h, 1));
    auto off = [&](std::size_t b) {
        float worst = 0.0f;
        const SkyBands::Look& held = _sky.looks[b];
        for (const int y : {static_cast<int>(b) * _skyBand,
                            std::min(static_cast<int>(b + 1) * _skyBand, area.h)}) {
            const float t = static_cast<float>(y) / h;
            auto at = [t](const SkyBands::Look& l, auto channel) {
                return (channel(l.top) + (channel(l.bottom) - channel(l.top)) * t) * 255.0f;
            };
            worst = std::max({worst,
                              std::fabs(at(held, [](engine::Color c) { return c.r; }) -
                                        at(now, [](engine::Color c) { return c.r; })),
                              std::fabs(at(held, [](engine::Color c) { return c.g; }) -
                                        at(now, [](engine::Color c) { return c.g; })),
                              std::fabs(at(held, [](engine::Color c) { return c.b; }) -
                                        at(now, [](engine::Color c) { return c.b; }))});
        }
        return worst;
    };
    // A band a level off takes the sky's look, the furthest first, a few a frame; one that
    // falls further behind than that takes it at once, so no band lags by much.
    constexpr float kLevel = 1.0f;
    constexpr float kMostBehind = 2.5f;
    const std::size_t budget = std::max<std::size_t>(bands / 16, 1);
    std::size_t taken = 0;
    for (std::size_t b = 0; b < bands; ++b) {
        if (off(b) >= kMostBehind) {
            _sky.looks[b] = now;
            ++taken;
        }
    }
    while (taken < budget) {
        std::size_t furthest = bands;
        float most = kLevel;
        for (std::size_t b = 0; b < bands; ++b) {
            const float o = off(b);
            if (o >= most) {
                most = o;
                furthest = b;
            }
        }
        if (furthest == bands) {
            break;
        }
        _sky.looks[furthest] = now;
        ++taken;
    }
}

void SdlRenderer::SkyLook(engine::Color& bottom, engine::Color& top, float& stars) const {
    bottom = _skyBottom;
    top = _skyTop;
    stars = 0.0f;
    if (_skyMaterial != nullptr) {
        if (_skyMaterial->HasColor("_HorizonColor")) {
            bottom = _skyMaterial->GetColor("_HorizonColor");
        }
        if (_skyMaterial->HasColor("_TopColor")) {
            top = _skyMaterial->GetColor("_TopColor");
        }
        stars = std::clamp(_skyMaterial->GetFloat("_EnableStars"), 0.0f, 1.0f);
    }
    bottom.a = 1.0f;
    top.a = 1.0f;
}

void SdlRenderer::UpdateBackground(int width, int height, const engine::Camera* camera) {
    engine::Color bottom;
    engine::Color top;
    float stars = 0.0f;
    SkyLook(bottom, top, stars);
    const std::array<float, 7> look{bottom.r, bottom.g, bottom.b, top.r, top.g, top.b, stars};
    _lookSteady = look == _lastLook ? _lookSteady + 1 : 0;
    _lastLook = look;
    // A sprite joins the background once it has held still this many frames.
    constexpr std::uint32_t kSteadyFrames = 10;
    const std::size_t n = camera != nullptr ? _items.size() : 0;
    _signatures.clear();
    _areas.clear();
    _itemBounds.clear();
    for (std::size_t i = 0; i < n; ++i) {
        float area = 0.0f;
        SDL_Rect bounds{};
        _signatures.push_back(Signature(*camera, *_items[i].sprite, area, bounds));
        _areas.push_back(area);
        _itemBounds.push_back(bounds);
    }
    _steady.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const bool same = i < _previous.size() && _previous[i] == _signatures[i];
        _steady[i] = same ? _steady[i] + 1 : 0;
    }
    _previous = _signatures;
    std::size_t settled = 0;
    while (settled < n && _steady[settled] >= kSteadyFrames) {
        ++settled;
    }
    const std::vector<std::uint64_t>& drawn = _background.drawn;
    const SDL_Rect& sky = _background.sky;
    bool holds = _background.valid && _background.width == width && _background.height == height &&
                 _background.look == look && sky.x == _worldRect.x && sky.y == _worldRect.y &&
                 sky.w == _worldRect.w && sky.h == _worldRect.h && drawn.size() <= n;
    for (std::size_t i = 0; holds && i < drawn.size(); ++i) {
        holds = drawn[i] == _signatures[i];
    }
    if (holds && settled <= drawn.size()) {
        _backgroundItems = drawn.size();
        return;
    }
    _backgroundItems = 0;
    if (_lookSteady < kSteadyFrames) {
        // The sky is moving (a cross-fade): a cached copy would be redrawn every frame and
        // then copied again, so it is painted straight onto the screen until it holds.
        _background.valid = false;
        return;
    }
    if (_background.width != width || _background.height != height) {
        if (_background.texture != nullptr) {
            SDL_DestroyTexture(_background.texture);
        }
        _background.texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
                                                SDL_TEXTUREACCESS_TARGET, width, height);
        _background.width = width;
        _background.height = height;
        _background.valid = false;
        _background.failed = _background.texture == nullptr;
        if (!_background.failed) {
            SDL_SetTextureBlendMode(_background.texture, SDL_BLENDMODE_NONE);
        }
    }
    if (_background.failed) {
        return;  // the sky and every sprite are drawn straight onto the screen
    }
    SDL_SetRenderTarget(_renderer, _background.texture);
    _painter.Begin(width, height, {});
    PaintSky(_worldRect, height, stars);
    for (std::size_t i = 0; i < settled; ++i) {
        DrawSprite(*camera, *_items[i].sprite);
    }
    _painter.Flush();
    SDL_SetRenderTarget(_renderer, nullptr);
    _background.look = look;
    _background.sky = _worldRect;
    _background.valid = true;
    ++_backgroundVersion;
    _background.drawn.assign(_signatures.begin(),
                             _signatures.begin() + static_cast<std::ptrdiff_t>(settled));
    _backgroundItems = settled;
}

void SdlRenderer::DrawSky(float h, engine::Vector2 shake) {
    if (_background.valid && !_background.failed) {
        // Opaque and unscaled: on the software renderer a row copy, on a GPU one quad. It
        // shakes with the world it holds, by whole pixels; what that uncovers at the edges
        // shows the background's own edge, still.
        const int dx = static_cast<int>(std::lround(shake.x));
        const int dy = -static_cast<int>(std::lround(shake.y));
        const int width = _background.width;
        const int height = _background.height;
        if (dx == 0 && dy == 0) {
            SDL_RenderCopy(_renderer, _background.texture, nullptr, nullptr);
            ++_drawCalls;
            return;
        }
        const SDL_Rect moved{dx, dy, width, height};
        SDL_RenderCopy(_renderer, _background.texture, nullptr, &moved);
        ++_drawCalls;
        if (dx != 0) {
            const SDL_Rect edge =
                dx > 0 ? SDL_Rect{0, 0, dx, height} : SDL_Rect{width + dx, 0, -dx, height};
            SDL_RenderCopy(_renderer, _background.texture, &edge, &edge);
            ++_drawCalls;
        }
        if (dy != 0) {
            const SDL_Rect edge =
                dy > 0 ? SDL_Rect{0, 0, width, dy} : SDL_Rect{0, height + dy, width, -dy};
            SDL_RenderCopy(_renderer, _background.texture, &edge, &edge);
            ++_drawCalls;
        }
        return;
    }
    engine::Color bottom;
    engine::Color top;
    float stars = 0.0f;
    SkyLook(bottom, top, stars);
    PaintSky(_worldRect, static_cast<int>(h), stars);
}

bool SdlRenderer::UpdateStill(int width, int height, const engine::Camera& camera) {
    // The run of sprites that have held still, past what the background holds, that covers
    // the most of the screen.
    constexpr std::uint32_t kSteadyFrames = 10;
    std::size_t first = 0;
    std::size_t count = 0;
    float most = 0.0f;
    for (std::size_t i = _backgroundItems; i < _steady.size();) {
        if (_steady[i] < kSteadyFrames) {
            ++i;
            continue;
        }
        std::size_t j = i;
        float area = 0.0f;
        while (j < _steady.size() && _steady[j] >= kSteadyFrames) {
            area += _areas[j++];
        }
        if (area > most) {
            first = i;
            count = j - i;
            most = area;
        }
        i = j;
    }
    const std::vector<std::uint64_t>& drawn = _still.drawn;
    bool holds = _still.valid && _still.width == width && _still.height == height &&
                 _still.first >= _backgroundItems &&
                 _still.first + drawn.size() <= _signatures.size();
    for (std::size_t i = 0; holds && i < drawn.size(); ++i) {
        holds = drawn[i] == _signatures[_still.first + i];
    }
    // Kept unless another run now covers more: settling sprites do not redraw it every frame.
    holds = holds &&
            (count == 0 || (first == _still.first ? count <= drawn.size() : most <= _still.area));
    if (holds) {
        return !drawn.empty();
    }
    _still.valid = false;
    if (count == 0) {
        return false;
    }
    if (_still.width != width || _still.height != height) {
        for (SDL_Texture* t : {_still.texture, _still.shown}) {
            if (t != nullptr) {
                SDL_DestroyTexture(t);
            }
        }
        _still.width = width;
        _still.height = height;
        _still.texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_TARGET, width, height);
        _still.shown = nullptr;
        _still.failed = _still.texture == nullptr;
        if (!_still.failed && _software) {
            _still.shown = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
            _still.failed = _still.shown == nullptr;
        }
        _still.row.assign(static_cast<std::size_t>(width), 0u);
        _still.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                             0u);
        _still.touched.Reset(width, height, kStillTile);
        _still.inked.Reset(width, height, kStillTile);
        _still.vertices.reserve(_still.inked.Capacity() * 4);
        _still.indices.reserve(_still.inked.Capacity() * 6);
        if (!_still.failed) {
            SDL_SetTextureBlendMode(_still.texture, _premultipliedBlend);
            if (_still.shown != nullptr) {
                SDL_SetTextureBlendMode(_still.shown, SDL_BLENDMODE_BLEND);
            }
        }
    }
    if (_still.failed) {
        return false;  // the sprites are drawn straight onto the screen
    }
    // Where its sprites draw, each by its own bounds: the painter's damage merges past a few
    // dozen rects, and to the whole screen for the level's, which a GPU then read back whole
    // (5-14 ms on Mesa's llvmpipe at 1080x1920).
    _still.touched.Clear();
    for (std::size_t i = first; i < first + count; ++i) {
        _still.touched.Mark(_itemBounds[i]);
    }
    _still.touched.Merge();
    // The pixels hold nothing outside the tiles shown: those of the last layer are cleared.
    for (const SDL_Rect& r : _still.inked.Rects()) {
        for (int y = r.y; y < r.y + r.h; ++y) {
            std::fill_n(_still.pixels.data() + static_cast<std::size_t>(y) * width + r.x, r.w, 0u);
        }
    }
    _still.inked.Clear();
    _still.inked.Merge();
    SDL_SetRenderTarget(_renderer, _still.texture);
    if (!(_software && DrawStillIntoPixels(camera, first, count))) {
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
        SDL_RenderClear(_renderer);
        ++_drawCalls;
        _painter.Begin(width, height, {});
        for (std::size_t i = first; i < first + count; ++i) {
            DrawSprite(camera, *_items[i].sprite);
        }
        _painter.Flush();
        // Read back where the sprites drew (the rest is clear), to show only the tiles with a
        // pixel that is not: thin rails leave most of what they span clear.
        _still.inked.Clear();
        const int pitch = width * 4;
        for (const SDL_Rect& r : _still.touched.Rects()) {
            std::uint32_t* at = _still.pixels.data() + static_cast<std::size_t>(r.y) * width + r.x;
            if (SDL_RenderReadPixels(_renderer, &r, SDL_PIXELFORMAT_ARGB8888, at, pitch) != 0) {
                if (_software) {
                    _still.failed = true;  // nothing to show it from: drawn straight from now on
                    break;
                }
                _still.inked.Mark(r);  // a GPU shows its own pixels, only more of them
                continue;
            }
            _still.inked.MarkInk(_still.pixels.data(), width, r);
        }
        _still.inked.Merge();
        _still.shownStale = _software;
    }
    SDL_SetRenderTarget(_renderer, nullptr);
    if (_still.failed) {
        return false;
    }
    _still.valid = true;
    ++_stillVersion;
    _still.first = first;
    _still.area = most;
    const auto from = _signatures.begin() + static_cast<std::ptrdiff_t>(first);
    _still.drawn.assign(from, from + static_cast<std::ptrdiff_t>(count));
    return true;
}

bool SdlRenderer::DrawStillIntoPixels(const engine::Camera& camera, std::size_t first,
                                      std::size_t count) {
    // pixman draws the layer into its CPU pixels, as they would be read back: no SDL texture
    // drawn (SDL's software triangles into a texture took 4-7 ms at 1080x1920) nor read.
    SurfaceCompositor& direct = _painter.Direct();
    const int width = _still.width;
    const int height = _still.height;
    if (!direct.HasSurface() || !StillForPixman() ||
        !direct.DrawInto(&_still.direct, SDL_Rect{0, 0, width, height})) {
        return false;
    }
    // SDL's target is the layer's texture meanwhile: what only SDL can draw lands there, not
    // on the screen, and the layer is then drawn through SDL, all of it.
    const std::uint64_t throughSdl = _painter.SdlDraws();
    _painter.Begin(width, height, {});
    for (std::size_t i = first; i < first + count; ++i) {
        DrawSprite(camera, *_items[i].sprite);
    }
    _painter.Flush();
    direct.DrawInto(nullptr, {});
    if (_painter.SdlDraws() != throughSdl) {
        return false;
    }
    for (const SDL_Rect& r : _still.touched.Rects()) {
        _still.inked.MarkInk(_still.pixels.data(), width, r);
    }
    _still.inked.Merge();
    _still.shownStale = true;
    return true;
}

bool SdlRenderer::StillForPixman() {
    const int width = _still.width;
    const int height = _still.height;
    return _still.pixels.size() ==
               static_cast<std::size_t>(width) * static_cast<std::size_t>(height) &&
           _still.direct.Borrow(PIXMAN_a8r8g8b8, width, height, _still.pixels.data(), width * 4);
}

void SdlRenderer::UploadStill() {
    if (!_still.shownStale || _still.shown == nullptr) {
        return;
    }
    _still.shownStale = false;
    // Only what is shown, divided by alpha row by row for SDL's plain blend; the pixels stay
    // times alpha, as pixman draws them.
    const int width = _still.width;
    for (const SDL_Rect& r : _still.inked.Rects()) {
        for (int y = r.y; y < r.y + r.h; ++y) {
            const std::uint32_t* at =
                _still.pixels.data() + static_cast<std::size_t>(y) * width + r.x;
            std::copy(at, at + r.w, _still.row.begin());
            Unpremultiply(_still.row.data(), r.w, r.w, 1);
            const SDL_Rect line{r.x, y, r.w, 1};
            SDL_UpdateTexture(_still.shown, &line, _still.row.data(), r.w * 4);
        }
    }
}

void SdlRenderer::DrawStill(engine::Vector2 shake) {
    // The painter's batch so far lies under the layer.
    _painter.Flush();
    // Shaken with the world by whole pixels, as the cached background is.
    const int dx = static_cast<int>(std::lround(shake.x));
    const int dy = -static_cast<int>(std::lround(shake.y));
    const std::span<const SDL_Rect> rects = _still.inked.Rects();
    if (_still.shown != nullptr) {
        // The read-back holds the layer times alpha, as pixman blends it.
        SurfaceCompositor& direct = _painter.Direct();
        const bool onSurface = direct.Ready() && StillForPixman();
        for (const SDL_Rect& r : rects) {
            const SDL_Rect to{r.x + dx, r.y + dy, r.w, r.h};
            if (onSurface) {
                direct.Over(_still.direct, r, to);
            } else {
                UploadStill();
                SDL_RenderCopy(_renderer, _still.shown, &r, &to);
            }
            ++_drawCalls;
        }
        return;
    }
    // A GPU draws them as one batch: a call per rect costs more there than the pixels.
    if (rects.empty()) {
        return;
    }
    _still.vertices.clear();
    _still.indices.clear();
    const float kx = 1.0f / static_cast<float>(_still.width);
    const float ky = 1.0f / static_cast<float>(_still.height);
    for (const SDL_Rect& r : rects) {
        const auto base = static_cast<int>(_still.vertices.size());
        const auto x0 = static_cast<float>(r.x);
        const auto y0 = static_cast<float>(r.y);
        const auto x1 = static_cast<float>(r.x + r.w);
        const auto y1 = static_cast<float>(r.y + r.h);
        const auto fx = static_cast<float>(dx);
        const auto fy = static_cast<float>(dy);
        const SDL_Color white{255, 255, 255, 255};
        _still.vertices.push_back({{x0 + fx, y0 + fy}, white, {x0 * kx, y0 * ky}});
        _still.vertices.push_back({{x1 + fx, y0 + fy}, white, {x1 * kx, y0 * ky}});
        _still.vertices.push_back({{x1 + fx, y1 + fy}, white, {x1 * kx, y1 * ky}});
        _still.vertices.push_back({{x0 + fx, y1 + fy}, white, {x0 * kx, y1 * ky}});
        for (const int i : {0, 1, 2, 0, 2, 3}) {
            _still.indices.push_back(base + i);
        }
    }
    SDL_RenderGeometry(_renderer, _still.texture, _still.vertices.data(),
                       static_cast<int>(_still.vertices.size()), _still.indices.data(),
                       static_cast<int>(_still.indices.size()));
    ++_drawCalls;
}

void SdlRenderer::PaintSky(const SDL_Rect& area, int targetHeight, float stars) {
    const auto w = static_cast<float>(area.w);
    const auto h = static_cast<float>(area.h);
    const int rows = area.h;
    // A pass inside a clip paints the bands it holds.
    int firstBand = 0;
    int lastBand = static_cast<int>(_sky.looks.size());
    if (_passClipped) {
        firstBand = std::max(_passClip.y - area.y, 0) / _skyBand;
        lastBand =
            std::min(lastBand, (_passClip.y + _passClip.h - area.y + _skyBand - 1) / _skyBand);
    }
    if (!_software) {
        // The gradient is linear in y, as a quad's vertex colours run: one quad, unshaken, of
        // the sky's look now where every frame is drawn whole. A band per row pair is as many
        // thin triangles, each a setup that Mesa's llvmpipe pays dearly for. Unblended, it
        // need not read the pixels it covers.
        _painter.Flush();
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        if (!ScreenKept()) {
            engine::Color bottom;
            engine::Color top;
            float ignored = 0.0f;
            SkyLook(bottom, top, ignored);
            _painter.FillFlat(area, ToBytes(top), ToBytes(bottom));
        } else {
            // Held in bands, as on the software renderer, a quad each: a band's pixels then
            // depend on its look alone (a quad over a run of bands would round its colours
            // otherwise than one over a band).
            for (int b = firstBand; b < lastBand; ++b) {
                const SkyBands::Look& look = _sky.looks[static_cast<std::size_t>(b)];
                const int y0 = b * _skyBand;
                const int y1 = std::min(y0 + _skyBand, rows);
                _painter.FillFlat({area.x, area.y + y0, area.w, y1 - y0},
                                  SkyColor(look, static_cast<float>(y0) / h),
                                  SkyColor(look, static_cast<float>(y1) / h));
            }
        }
        _painter.Flush();
    }
    // Row by row in solid colour, unshaken and without blending: on the software renderer of
    // headless frames this is a fill, where a shaded polygon over the screen costs a third of
    // the frame. The rows' colours are the gradient's.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    if (_software) {
        _painter.Flush();  // pixman's rows would go under what was batched
    }
    constexpr int kRowsPerBand = 2;
    // Bands of one colour in a row are one fill: a gradient over the screen has a few hundred
    // colours at most, where a call per band is one per two rows.
    SDL_Color run{};
    int runFrom = firstBand * _skyBand;
    auto fill = [&](int to) {
        if (to <= runFrom) {
            return;
        }
        const SDL_Rect band{area.x, area.y + runFrom, area.w, to - runFrom};
        if (_painter.Direct().Ready()) {
            _painter.Direct().Fill(band, run);
        } else {
            SDL_SetRenderDrawColor(_renderer, run.r, run.g, run.b, run.a);
            SDL_RenderFillRect(_renderer, &band);
        }
        ++_drawCalls;
    };
    const int lastRow = std::min(rows, lastBand * _skyBand);
    for (int y = firstBand * _skyBand; _software && y < lastRow; y += kRowsPerBand) {
        const float t = rows > 1 ? (static_cast<float>(y) + 0.5f * kRowsPerBand) / h : 0.0f;
        const SDL_Color c = SkyColor(_sky.looks[static_cast<std::size_t>(y / _skyBand)], t);
        if (y == runFrom || c.r != run.r || c.g != run.g || c.b != run.b) {
            fill(y);
            run = c;
            runFrom = y;
        }
    }
    if (_software) {
        fill(lastRow);
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    if (stars <= 0.0f) {
        return;
    }
    // A fixed scatter over the upper two thirds, denser and brighter towards the top.
    std::uint32_t seed = 0x9e3779b9u;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return static_cast<float>(seed & 0xffffffu) / static_cast<float>(0xffffff);
    };
    const float unit = std::min(w, h) / 540.0f;
    for (int i = 0; i < 90; ++i) {
        const float x = static_cast<float>(area.x) + next() * w;
        const float up = next();
        // The painter's y grows upwards.
        const float y = static_cast<float>(targetHeight - area.y) - h * up * up * 0.7f;
        const float r = (0.8f + next() * 1.6f) * unit;
        const float a = stars * (0.35f + 0.65f * next()) * (1.0f - up * 0.5f);
        _painter.FillSoftDot({x, y}, r, {1.0f, 1.0f, 0.95f, a});
    }
}

void SdlRenderer::DrawParticles(engine::Runtime& runtime, const engine::Camera& camera) {
    ForEachParticle(
        runtime, camera,
        [this](engine::Vector2 centre, float radius, engine::Color color, const SDL_Rect& bounds) {
            if (InPass(bounds)) {
                _painter.FillSoftDot(centre, radius, color);
            }
        });
}

void SdlRenderer::DrawNamedSprite(const engine::Camera& camera,
                                  const engine::SpriteRenderer& sprite) {
    const std::array<engine::Vector3, 4> world = sprite.WorldCorners();
    std::array<engine::Vector2, 4> quad{};
    for (std::size_t i = 0; i < quad.size(); ++i) {
        const engine::Vector3 p = camera.WorldToScreenPoint(world[i]);
        quad[i] = {p.x, p.y};
    }
    const SpriteAtlas::Art* art = _atlas->Find(sprite.spriteName);
    const SpriteAtlas::Borders& b =
        art != nullptr ? SpriteAtlas::Slice(*art) : SpriteAtlas::Borders{};
    if (art != nullptr && (b[0] > 0.0f || b[1] > 0.0f || b[2] > 0.0f || b[3] > 0.0f)) {
        // The art's units at the scale that fits it to the quad's shorter way.
        const float unit = std::min((quad[3] - quad[0]).Length() / SpriteAtlas::Width(*art),
                                    (quad[1] - quad[0]).Length() / SpriteAtlas::Height(*art));
        DrawSliced(*art, quad, unit, sprite.color);
    } else {
        DrawArt(art, quad, sprite.color);
    }
}

void SdlRenderer::PrewarmScene(engine::Runtime& runtime, const engine::Camera& camera) {
    engine::SceneManager& scenes = runtime.Scenes();
    const engine::Scene& active = scenes.GetActiveScene();
    const engine::Scene& persistent = scenes.PersistentScene();
    const std::array<std::size_t, 4> seen{reinterpret_cast<std::uintptr_t>(&active),
                                          active.ObjectCount(), persistent.ObjectCount(),
                                          static_cast<std::size_t>(_atlas->Generation())};
    if (seen == _prewarmed) {
        return;
    }
    _prewarmed = seen;
    // Pooled objects wait inactive until they are first shown: their art is made now, at the
    // size they would be drawn where they are, rather than in the frame that shows them.
    _prewarmSprites.clear();
    _prewarmTexts.clear();
    for (const engine::Scene* scene : {&active, &persistent}) {
        for (const engine::GameObject* root : scene->RootObjects()) {
            root->GetComponentsInChildren(_prewarmSprites, true);
            root->GetComponentsInChildren(_prewarmTexts, true);
        }
    }
    // So do their faces and sizes, with the printable ASCII and what each says now: a word
    // that pops up mid-level neither opens an atlas nor rasterises its letters then.
    static constexpr std::string_view kPrintable =
        " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
        "abcdefghijklmnopqrstuvwxyz{|}~";
    for (const engine::Text* text : _prewarmTexts) {
        const auto size = static_cast<float>(std::max(text->fontSize, 1));
        const std::pair<int, int> key{static_cast<int>(text->font), text->fontSize};
        if (std::find(_warmFaces.begin(), _warmFaces.end(), key) == _warmFaces.end()) {
            _warmFaces.push_back(key);
            _painter.LayoutText(kPrintable, size, text->font, 1.0f, _prewarmRun);
        }
        (void)LayoutOf(*text, size, 1.0f);  // and its layout's storage
    }
    const engine::Transform& view = camera.GetTransform();
    const engine::Quaternion toView = view.Rotation().Inverse();
    _prewarming = true;
    for (const engine::SpriteRenderer* sprite : _prewarmSprites) {
        const float depth = (toView * (sprite->GetTransform().Position() - view.Position())).z;
        if (!sprite->spriteName.empty() && depth > camera.nearClipPlane &&
            depth < camera.farClipPlane) {
            DrawNamedSprite(camera, *sprite);
            PrewarmDrawnScales(camera, *sprite);
        }
    }
    _prewarming = false;
}

// Every size an animation draws the sprite at, from its scale range, in pixels as the camera
// sees its root object now.
void SdlRenderer::PrewarmDrawnScales(const engine::Camera& camera,
                                     const engine::SpriteRenderer& sprite) {
    const engine::Vector2 range = sprite.drawnScales;
    const SpriteAtlas::Art* art = range.y > 0.0f ? _atlas->Find(sprite.spriteName) : nullptr;
    if (art == nullptr) {
        return;
    }
    const engine::Transform* root = &sprite.GetTransform();
    while (root->Parent() != nullptr) {
        root = root->Parent();
    }
    const engine::Vector3 rootScale = root->LossyScale();
    const engine::Vector3 at = sprite.GetTransform().Position();
    const engine::Vector3 a = camera.WorldToScreenPoint(at);
    const engine::Vector3 b = camera.WorldToScreenPoint(at + camera.GetTransform().Right());
    const float pxPerUnit = std::hypot(b.x - a.x, b.y - a.y);
    // The width DrawArt asks for: the larger of the two sides, each in the art's proportions.
    const float across = std::max(
        sprite.size.x, sprite.size.y * SpriteAtlas::Width(*art) / SpriteAtlas::Height(*art));
    const float px = across * std::max(std::fabs(rootScale.x), std::fabs(rootScale.y)) * pxPerUnit;
    _atlas->PrewarmRange(*art, px * range.x, px * range.y);
}

void SdlRenderer::DrawSprite(const engine::Camera& camera, const engine::SpriteRenderer& sprite) {
    if (!sprite.spriteName.empty()) {
        DrawNamedSprite(camera, sprite);
        return;
    }
    const engine::Transform& t = sprite.GetTransform();
    const engine::Vector3 scale = t.LossyScale();
    const engine::Quaternion rotation = t.Rotation();
    const engine::Vector3 origin = t.Position();
    const float hx = sprite.size.x * 0.5f;
    const float hy = sprite.size.y * 0.5f;
    Outline local{};
    std::array<engine::Vector2, kMaxOutline> outer{};
    std::array<engine::Vector2, kMaxOutline> inner{};

    auto project = [&](float shrink, std::array<engine::Vector2, kMaxOutline>& screen) {
        const std::size_t n = ShapeOutline(sprite.shape, std::max(hx - shrink, 0.0f),
                                           std::max(hy - shrink, 0.0f), local);
        for (std::size_t i = 0; i < n; ++i) {
            const engine::Vector3 world =
                origin + rotation * engine::Vector3{local[i].x * scale.x, local[i].y * scale.y, 0};
            const engine::Vector3 p = camera.WorldToScreenPoint(world);
            screen[i] = {p.x, p.y};
        }
        return n;
    };
    const std::size_t n = project(0.0f, outer);
    if (sprite.outlineWidth <= 0.0f) {
        _painter.FillPolygon(std::span<const engine::Vector2>(outer.data(), n), sprite.color);
        return;
    }
    const std::size_t m = project(sprite.outlineWidth * std::min(hx, hy) * 2.0f, inner);
    _painter.FillPolygon(std::span<const engine::Vector2>(inner.data(), m), sprite.color);
    _painter.FillRing(std::span<const engine::Vector2>(outer.data(), n),
                      std::span<const engine::Vector2>(inner.data(), m), sprite.outlineColor);
}

}  // namespace platform::desktop
