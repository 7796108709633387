#include "platform/desktop/SpriteAtlas.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace platform::desktop {

namespace {
// Every quarter-octave step from the smallest raster to the largest, so art a clip grows from
// nothing can be made at all its sizes; a bad run of requests past that reuses the nearest.
constexpr std::size_t kMaxSteps = 48;
constexpr std::size_t kMaxPages = 8;
// Transparent pixels around each raster, so filtering never reads a neighbour.
constexpr int kPadding = 1;
constexpr int kMinWidthPx = 4;
// The software renderer's own format (and a native one on GPUs): it copies upright quads of
// this format with its fast blitters instead of drawing triangles texel by texel.
constexpr Uint32 kPageFormat = SDL_PIXELFORMAT_ARGB8888;

bool IsFileName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

// The numbers of data-slice="..." on the SVG's root, spread like CSS border widths.
SpriteAtlas::Borders ParseSlice(const std::string& svg) {
    SpriteAtlas::Borders borders{};
    const std::string_view key = "data-slice=\"";
    const std::size_t at = svg.find(key);
    if (at == std::string::npos) {
        return borders;
    }
    const char* p = svg.c_str() + at + key.size();
    std::array<float, 4> v{};
    int count = 0;
    while (count < 4) {
        char* end = nullptr;
        const float f = std::strtof(p, &end);
        if (end == p) {
            break;
        }
        v[static_cast<std::size_t>(count++)] = std::isfinite(f) ? std::max(f, 0.0f) : 0.0f;
        p = end;
    }
    switch (count) {
        case 1:
            return {v[0], v[0], v[0], v[0]};
        case 2:  // vertical, horizontal
            return {v[1], v[0], v[1], v[0]};
        case 4:  // CSS order is top, right, bottom, left
            return {v[3], v[0], v[1], v[2]};
        default:
            return borders;
    }
}

// The numbers of name="..." within the tag [from, to) of svg; 0 where absent.
std::array<float, 4> Numbers(const std::string& svg, std::size_t from, std::size_t to,
                             std::string_view name) {
    std::array<float, 4> v{};
    const std::string key = std::string(name) + "=\"";
    std::size_t at = svg.find(key, from);
    // The whole attribute name: "width" is not the end of "stroke-width".
    while (at != std::string::npos && at < to &&
           std::isspace(static_cast<unsigned char>(svg[at - 1])) == 0) {
        at = svg.find(key, at + 1);
    }
    if (at == std::string::npos || at >= to) {
        return v;
    }
    const char* p = svg.c_str() + at + key.size();
    for (float& f : v) {
        char* end = nullptr;
        f = std::strtof(p, &end);
        if (end == p) {
            f = 0.0f;
            break;
        }
        p = end;
        while (*p == ',' || *p == ' ') {
            ++p;
        }
    }
    return v;
}

// Whether the root element gives the picture a size, from its viewBox or its width and height.
// SDL_image fails (and keeps a little memory) on art without one, so that is told here.
bool HasSize(const std::string& svg) {
    const std::size_t open = svg.find("<svg");
    const std::size_t close = open == std::string::npos ? open : svg.find('>', open);
    if (close == std::string::npos) {
        return false;
    }
    const auto box = Numbers(svg, open, close, "viewBox");
    const float width = Numbers(svg, open, close, "width")[0];
    const float height = Numbers(svg, open, close, "height")[0];
    return (box[2] > 0.0f && box[3] > 0.0f) || (width > 0.0f && height > 0.0f);
}

// Whether the middle of a nine-slice of this raster is one colour, and which, and how far that
// colour reaches into each edge (the flat region's borders, in the art's units). Read with a
// pixel of margin all round: a smoothed stretch takes its edge from the neighbouring texels.
bool FlatMiddle(SDL_Surface* raster, const SpriteAtlas::Borders& slice, float artWidth,
                float artHeight, SpriteAtlas::Region& region) {
    if (raster == nullptr || raster->format->BytesPerPixel != 4 || artWidth <= 0.0f ||
        artHeight <= 0.0f || SDL_MUSTLOCK(raster)) {
        return false;
    }
    const int w = raster->w;
    const int h = raster->h;
    const float kx = static_cast<float>(w) / artWidth;
    const float ky = static_cast<float>(h) / artHeight;
    int x0 = std::max(static_cast<int>(std::floor(slice[0] * kx)) - 1, 0);
    int y0 = std::max(static_cast<int>(std::floor(slice[1] * ky)) - 1, 0);
    int x1 = std::min(static_cast<int>(std::ceil((artWidth - slice[2]) * kx)) + 1, w);
    int y1 = std::min(static_cast<int>(std::ceil((artHeight - slice[3]) * ky)) + 1, h);
    if (x0 >= x1 || y0 >= y1) {
        return false;
    }
    const auto* bytes = static_cast<const Uint8*>(raster->pixels);
    const auto pixel = [&](int x, int y) {
        Uint32 p = 0;
        std::memcpy(&p, bytes + static_cast<std::ptrdiff_t>(y) * raster->pitch + x * 4, 4);
        return p;
    };
    const Uint32 first = pixel(x0, y0);
    const auto rowFlat = [&](int y, int from, int to) {
        for (int x = from; x < to; ++x) {
            if (pixel(x, y) != first) {
                return false;
            }
        }
        return true;
    };
    const auto columnFlat = [&](int x, int from, int to) {
        for (int y = from; y < to; ++y) {
            if (pixel(x, y) != first) {
                return false;
            }
        }
        return true;
    };
    for (int y = y0; y < y1; ++y) {
        if (!rowFlat(y, x0, x1)) {
            return false;
        }
    }
    // Grown along the middle's own band only: the corners are left to the art.
    const int middleX0 = x0;
    const int middleX1 = x1;
    while (y0 > 0 && rowFlat(y0 - 1, middleX0, middleX1)) {
        --y0;
    }
    while (y1 < h && rowFlat(y1, middleX0, middleX1)) {
        ++y1;
    }
    const int bandY0 = std::max(static_cast<int>(std::floor(slice[1] * ky)) - 1, 0);
    const int bandY1 = std::min(static_cast<int>(std::ceil((artHeight - slice[3]) * ky)) + 1, h);
    while (x0 > 0 && columnFlat(x0 - 1, bandY0, bandY1)) {
        --x0;
    }
    while (x1 < w && columnFlat(x1, bandY0, bandY1)) {
        ++x1;
    }
    SDL_GetRGBA(first, raster->format, &region.middle.r, &region.middle.g, &region.middle.b,
                &region.middle.a);
    // A pixel inside what is flat, for the same smoothing.
    region.flat = {std::min(slice[0], static_cast<float>(x0 + 1) / kx),
                   std::min(slice[1], static_cast<float>(y0 + 1) / ky),
                   std::min(slice[2], artWidth - static_cast<float>(x1 - 1) / kx),
                   std::min(slice[3], artHeight - static_cast<float>(y1 - 1) / ky)};
    return true;
}

SDL_Surface* Rasterise(const std::string& svg, int widthPx) {
    SDL_RWops* source = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (source == nullptr) {
        return nullptr;
    }
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(source, widthPx, 0);
    SDL_RWclose(source);
    return surface;
}
}  // namespace

struct SpriteAtlas::Art {
    struct Step {
        int widthPx;
        Region region;
    };
    std::string svg;
    float width = 0.0f;
    float height = 0.0f;
    Borders slice{};
    bool ok = false;
    std::string name;
    // The cache, filled as the art is drawn at new sizes.
    mutable std::vector<Step> steps;
};

struct SpriteAtlas::Page {
    SDL_Texture* texture = nullptr;
    PixelImage pixels;  // on the software renderer: the page premultiplied, for pixman
    int x = 0;
    int y = 0;
    int shelfHeight = 0;
};

SpriteAtlas::SpriteAtlas(SDL_Renderer* renderer, std::string directory)
    : _renderer(renderer), _directory(std::move(directory)) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0) {
        _pageSize = std::min({_pageSize, info.max_texture_width, info.max_texture_height});
    }
    _arts.reserve(32);
    _pages.reserve(kMaxPages);
}

SpriteAtlas::~SpriteAtlas() {
    for (const auto& page : _pages) {
        SDL_DestroyTexture(page->texture);
    }
    if (_placeholder.texture != nullptr) {
        SDL_DestroyTexture(_placeholder.texture);
    }
}

float SpriteAtlas::Width(const Art& art) {
    return art.width;
}
float SpriteAtlas::Height(const Art& art) {
    return art.height;
}
const SpriteAtlas::Borders& SpriteAtlas::Slice(const Art& art) {
    return art.slice;
}

int SpriteAtlas::StepWidth(float widthPx) {
    const float w = std::isfinite(widthPx) ? std::clamp(widthPx, 1.0f, 8192.0f) : 1.0f;
    const float step = std::ceil(std::log2(w) * 4.0f - 1e-3f) / 4.0f;
    return std::max(kMinWidthPx, static_cast<int>(std::ceil(std::exp2(step) - 1e-3f)));
}

const SpriteAtlas::Art* SpriteAtlas::Find(std::string_view name) {
    for (const auto& art : _arts) {
        if (art->name == name) {
            return art->ok ? art.get() : nullptr;
        }
    }
    Art* art = Load(name);
    return art->ok ? art : nullptr;
}

SpriteAtlas::Art* SpriteAtlas::Load(std::string_view name) {
    auto art = std::make_unique<Art>();
    art->name = std::string(name);
    art->steps.reserve(kMaxSteps);
    const std::string path = _directory + "/" + art->name + ".svg";
    if (!IsFileName(name)) {
        engine::Log::WarningFormat(
            "sprite \"%s\" is not a file name (letters, digits, _ and -); drawing a placeholder",
            art->name.c_str());
    } else if (SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb"); file == nullptr) {
        engine::Log::WarningFormat("missing art %s; drawing a placeholder", path.c_str());
    } else {
        const Sint64 size = SDL_RWsize(file);
        if (size > 0 && size < (Sint64{16} << 20)) {
            art->svg.resize(static_cast<std::size_t>(size));
            art->svg.resize(SDL_RWread(file, art->svg.data(), 1, art->svg.size()));
        }
        SDL_RWclose(file);
        // At its own size: checks that it parses, and gives its size in its own units.
        SDL_Surface* natural = HasSize(art->svg) ? Rasterise(art->svg, 0) : nullptr;
        if (natural != nullptr && natural->w > 0 && natural->h > 0) {
            art->width = static_cast<float>(natural->w);
            art->height = static_cast<float>(natural->h);
            art->slice = ParseSlice(art->svg);
            art->ok = true;
        } else {
            engine::Log::WarningFormat("unreadable art %s (%s); drawing a placeholder",
                                       path.c_str(),
                                       art->svg.empty()     ? "empty file"
                                       : !HasSize(art->svg) ? "no <svg> with a viewBox or a size"
                                                            : IMG_GetError());
        }
        SDL_FreeSurface(natural);
    }
    _arts.push_back(std::move(art));
    return _arts.back().get();
}

SpriteAtlas::Region SpriteAtlas::Raster(const Art& art, float widthPx) {
    const int width = std::min(StepWidth(widthPx), _pageSize - 2 * kPadding);
    const Art::Step* nearest = nullptr;
    for (const Art::Step& step : art.steps) {
        if (step.widthPx == width) {
            return step.region;
        }
        if (nearest == nullptr ||
            std::abs(step.widthPx - width) < std::abs(nearest->widthPx - width)) {
            nearest = &step;
        }
    }
    if (art.steps.size() >= kMaxSteps) {
        return nearest->region;
    }
    SDL_Surface* raster = Rasterise(art.svg, width);
    Region region;
    const bool uploaded = raster != nullptr && Upload(raster, region);
    if (!uploaded) {
        SDL_FreeSurface(raster);
        // Kept as a step too, so a size that does not fit is not tried again every frame.
        const Region fallback = nearest != nullptr ? nearest->region : Placeholder();
        art.steps.push_back({width, fallback});
        return fallback;
    }
    const Borders& b = art.slice;
    if (b[0] > 0.0f || b[1] > 0.0f || b[2] > 0.0f || b[3] > 0.0f) {
        region.flatMiddle = FlatMiddle(raster, b, art.width, art.height, region);
    }
    SDL_FreeSurface(raster);
    ++_rasterisations;
    art.steps.push_back({width, region});
    return region;
}

void SpriteAtlas::Prewarm(std::string_view name, float widthPx) {
    if (const Art* art = Find(name)) {
        (void)Raster(*art, widthPx);
    }
}

void SpriteAtlas::PrewarmRange(const Art& art, float smallestPx, float largestPx) {
    // A request is rasterised at its quarter octave rounded up to whole pixels, so the steps
    // are counted in quarter octaves, not in pixels (4.76 and 5.66 are 5 px and 6 px).
    const auto quarter = [](float px) {
        const float w = std::isfinite(px) ? std::clamp(px, static_cast<float>(kMinWidthPx), 8192.0f)
                                          : static_cast<float>(kMinWidthPx);
        return static_cast<int>(std::ceil(std::log2(w) * 4.0f - 1e-3f));
    };
    const int last = quarter(std::max(smallestPx, largestPx));
    for (int k = quarter(std::min(smallestPx, largestPx)); k <= last; ++k) {
        (void)Raster(art, std::exp2(static_cast<float>(k) / 4.0f));
    }
}

void SpriteAtlas::SetTargetSize(int widthPx, int heightPx) {
    if (widthPx == _targetWidth && heightPx == _targetHeight) {
        return;
    }
    _targetWidth = widthPx;
    _targetHeight = heightPx;
    ++_generation;
    for (const auto& art : _arts) {
        art->steps.clear();
    }
    for (const auto& page : _pages) {
        page->x = 0;
        page->y = 0;
        page->shelfHeight = 0;
    }
}

bool SpriteAtlas::Pack(int width, int height, SDL_Texture*& texture, SDL_Rect& at) {
    const int w = width + 2 * kPadding;
    const int h = height + 2 * kPadding;
    if (w > _pageSize || h > _pageSize) {
        return false;
    }
    auto fit = [&](Page& page) {
        if (page.x + w > _pageSize) {
            page.x = 0;
            page.y += page.shelfHeight;
            page.shelfHeight = 0;
        }
        if (page.y + h > _pageSize) {
            return false;
        }
        at = {page.x, page.y, w, h};
        page.x += w;
        page.shelfHeight = std::max(page.shelfHeight, h);
        texture = page.texture;
        return true;
    };
    for (const auto& page : _pages) {
        if (fit(*page)) {
            return true;
        }
    }
    if (_pages.size() >= kMaxPages) {
        return false;
    }
    SDL_Texture* t =
        SDL_CreateTexture(_renderer, kPageFormat, SDL_TEXTUREACCESS_STATIC, _pageSize, _pageSize);
    if (t == nullptr) {
        return false;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto page = std::make_unique<Page>();
    page->texture = t;
    if (IsSoftwareRenderer(_renderer) &&
        page->pixels.Allocate(PIXMAN_a8r8g8b8, _pageSize, _pageSize)) {
        SurfaceCompositor::Attach(t, &page->pixels);
    }
    _pages.push_back(std::move(page));
    return fit(*_pages.back());
}

bool SpriteAtlas::Upload(SDL_Surface* raster, Region& region) {
    SDL_Texture* texture = nullptr;
    SDL_Rect at{};
    if (!Pack(raster->w, raster->h, texture, at)) {
        return false;
    }
    // The padding goes up with the raster: a page reused after a resize holds old pixels.
    SDL_Surface* padded = SDL_CreateRGBSurfaceWithFormat(0, at.w, at.h, 32, kPageFormat);
    if (padded == nullptr) {
        return false;
    }
    SDL_FillRect(padded, nullptr, 0);
    SDL_SetSurfaceBlendMode(raster, SDL_BLENDMODE_NONE);
    SDL_Rect inner{kPadding, kPadding, raster->w, raster->h};
    const bool ok = SDL_BlitSurface(raster, nullptr, padded, &inner) == 0 &&
                    SDL_UpdateTexture(texture, &at, padded->pixels, padded->pitch) == 0;
    if (ok) {
        for (const auto& page : _pages) {
            if (page->texture == texture) {
                page->pixels.Store(at, padded->pixels, padded->pitch);
            }
        }
    }
    SDL_FreeSurface(padded);
    if (!ok) {
        return false;
    }
    const auto size = static_cast<float>(_pageSize);
    region.texture = texture;
    region.widthPx = raster->w;
    region.heightPx = raster->h;
    region.uv = {static_cast<float>(at.x + kPadding) / size,
                 static_cast<float>(at.y + kPadding) / size, static_cast<float>(raster->w) / size,
                 static_cast<float>(raster->h) / size};
    return true;
}

SpriteAtlas::Region SpriteAtlas::Placeholder() {
    if (_placeholder.texture != nullptr) {
        return _placeholder;
    }
    constexpr int kSize = 16;
    constexpr int kCell = 4;
    SDL_Surface* checker =
        SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ABGR8888);
    if (checker == nullptr) {
        return _placeholder;
    }
    const Uint32 magenta = SDL_MapRGBA(checker->format, 255, 0, 255, 255);
    const Uint32 dark = SDL_MapRGBA(checker->format, 64, 16, 64, 255);
    for (int y = 0; y < kSize; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(checker->pixels) +
                                              static_cast<std::ptrdiff_t>(y) * checker->pitch);
        for (int x = 0; x < kSize; ++x) {
            row[x] = ((x / kCell + y / kCell) % 2 == 0) ? magenta : dark;
        }
    }
    _placeholder.texture = SDL_CreateTextureFromSurface(_renderer, checker);
    SDL_FreeSurface(checker);
    if (_placeholder.texture != nullptr) {
        SDL_SetTextureBlendMode(_placeholder.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(_placeholder.texture, SDL_ScaleModeNearest);
        _placeholder.uv = {0, 0, 1, 1};
        _placeholder.widthPx = kSize;
        _placeholder.heightPx = kSize;
    }
    return _placeholder;
}

}  // namespace platform::desktop
