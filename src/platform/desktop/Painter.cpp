#include "platform/desktop/Painter.h"

#include <algorithm>
#include <cmath>

#include "platform/desktop/GlyphAtlas.h"

namespace platform::desktop {

namespace {
// Half the width of the soft rim, in pixels: one pixel from opaque to clear.
constexpr float kFeather = 0.5f;
constexpr std::size_t kMaxAtlases = 12;

SDL_Color ToSdl(engine::Color c, float alphaScale = 1.0f) {
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a * alphaScale)};
}

// Next codepoint of UTF-8 text; malformed bytes read as '?'.
std::uint32_t NextCodepoint(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) {
        return b0;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return '?';
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            return '?';
        }
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}
}  // namespace

Painter::Painter(SDL_Renderer* renderer, std::string fontPath)
    : _renderer(renderer), _fontPath(std::move(fontPath)) {
    _vertices.reserve(16384);
    _indices.reserve(32768);
    _scratch.reserve(256);
}

Painter::~Painter() = default;

void Painter::Begin(int widthPx, int heightPx, engine::Vector2 offset) {
    _width = widthPx;
    _height = heightPx;
    _offset = offset;
    _texture = nullptr;
    _vertices.clear();
    _indices.clear();
}

void Painter::Flush() {
    if (!_indices.empty()) {
        SDL_RenderGeometry(_renderer, _texture, _vertices.data(),
                           static_cast<int>(_vertices.size()), _indices.data(),
                           static_cast<int>(_indices.size()));
    }
    _vertices.clear();
    _indices.clear();
}

void Painter::UseTexture(SDL_Texture* texture) {
    if (texture != _texture) {
        Flush();
        _texture = texture;
    }
}

SDL_FPoint Painter::ToTarget(engine::Vector2 p) const {
    return SDL_FPoint{p.x + _offset.x, static_cast<float>(_height) - (p.y + _offset.y)};
}

void Painter::AddVertex(engine::Vector2 p, SDL_Color c, SDL_FPoint uv) {
    _vertices.push_back(SDL_Vertex{ToTarget(p), c, uv});
}

namespace {
// Signed twice-area of a polygon: positive when counter-clockwise.
float TwiceArea(std::span<const engine::Vector2> points) {
    float area = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const engine::Vector2 a = points[i];
        const engine::Vector2 b = points[(i + 1) % points.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

// Half a feather outwards from vertex i: the miter of its two edge normals, limited so sharp
// points do not spike.
engine::Vector2 FeatherOffset(std::span<const engine::Vector2> points, std::size_t i,
                              float winding) {
    const std::size_t n = points.size();
    auto normal = [winding](engine::Vector2 a, engine::Vector2 b) {
        const engine::Vector2 d = b - a;
        const float len = d.Length();
        return len < 1e-6f ? engine::Vector2{} : engine::Vector2{d.y / len, -d.x / len} * winding;
    };
    const engine::Vector2 m =
        normal(points[(i + n - 1) % n], points[i]) + normal(points[i], points[(i + 1) % n]);
    const float len = m.Length();
    if (len < 1e-6f) {
        return {};
    }
    return m / len * (kFeather / std::max(0.35f, len * 0.5f));
}
}  // namespace

void Painter::FillPolygon(std::span<const engine::Vector2> points, engine::Color color) {
    const std::size_t n = points.size();
    if (n < 3 || color.a <= 0.0f) {
        return;
    }
    const float area = TwiceArea(points);
    if (std::fabs(area) < 1e-4f) {
        return;
    }
    UseTexture(nullptr);
    const float winding = area > 0.0f ? 1.0f : -1.0f;
    engine::Vector2 centre{};
    for (const engine::Vector2 p : points) {
        centre += p;
    }
    centre = centre / static_cast<float>(n);
    const SDL_Color solid = ToSdl(color);
    const SDL_Color clear = ToSdl(color, 0.0f);

    // Centre, then an inner and an outer ring: the core is a fan, the rim a strip that fades.
    const int base = static_cast<int>(_vertices.size());
    AddVertex(centre, solid);
    for (std::size_t i = 0; i < n; ++i) {
        const engine::Vector2 offset = FeatherOffset(points, i, winding);
        AddVertex(points[i] - offset, solid);
        AddVertex(points[i] + offset, clear);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const int inner = base + 1 + static_cast<int>(i) * 2;
        const int outer = inner + 1;
        const int nextInner = base + 1 + static_cast<int>((i + 1) % n) * 2;
        const int nextOuter = nextInner + 1;
        _indices.insert(_indices.end(), {base, inner, nextInner, inner, outer, nextOuter, inner,
                                         nextOuter, nextInner});
    }
}

void Painter::FillSoftDot(engine::Vector2 centre, float radiusPx, engine::Color color) {
    if (color.a <= 0.0f || radiusPx <= 0.05f) {
        return;
    }
    UseTexture(nullptr);
    constexpr int kSides = 14;
    const SDL_Color solid = ToSdl(color);
    const SDL_Color clear = ToSdl(color, 0.0f);
    const float core = std::max(radiusPx * 0.5f, radiusPx - 1.0f - radiusPx * 0.4f);
    const int base = static_cast<int>(_vertices.size());
    AddVertex(centre, solid);
    for (int i = 0; i < kSides; ++i) {
        const float a = 2.0f * engine::kPi * static_cast<float>(i) / kSides;
        const engine::Vector2 d{std::cos(a), std::sin(a)};
        AddVertex(centre + d * core, solid);
        AddVertex(centre + d * (radiusPx + kFeather), clear);
    }
    for (int i = 0; i < kSides; ++i) {
        const int inner = base + 1 + i * 2;
        const int outer = inner + 1;
        const int nextInner = base + 1 + ((i + 1) % kSides) * 2;
        const int nextOuter = nextInner + 1;
        _indices.insert(_indices.end(), {base, inner, nextInner, inner, outer, nextOuter, inner,
                                         nextOuter, nextInner});
    }
}

void Painter::FillRing(std::span<const engine::Vector2> outer,
                       std::span<const engine::Vector2> inner, engine::Color color) {
    const std::size_t n = outer.size();
    if (n < 3 || inner.size() != n || color.a <= 0.0f) {
        return;
    }
    const float outerArea = TwiceArea(outer);
    const float innerArea = TwiceArea(inner);
    if (std::fabs(outerArea) < 1e-4f) {
        return;
    }
    UseTexture(nullptr);
    const float outerWinding = outerArea > 0.0f ? 1.0f : -1.0f;
    const float innerWinding = innerArea > 0.0f ? 1.0f : -1.0f;
    const SDL_Color solid = ToSdl(color);
    const SDL_Color clear = ToSdl(color, 0.0f);
    // Four rings per vertex, outside in: clear, solid, solid, clear.
    const int base = static_cast<int>(_vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
        const engine::Vector2 o = FeatherOffset(outer, i, outerWinding);
        const engine::Vector2 in = std::fabs(innerArea) < 1e-4f
                                       ? engine::Vector2{}
                                       : FeatherOffset(inner, i, innerWinding);
        AddVertex(outer[i] + o, clear);
        AddVertex(outer[i] - o, solid);
        AddVertex(inner[i] + in, solid);
        AddVertex(inner[i] - in, clear);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const int a = base + static_cast<int>(i) * 4;
        const int b = base + static_cast<int>((i + 1) % n) * 4;
        for (int k = 0; k < 3; ++k) {
            _indices.insert(_indices.end(), {a + k, a + k + 1, b + k + 1, a + k, b + k + 1, b + k});
        }
    }
}

void Painter::FillRect(engine::Rect r, engine::Color color) {
    const std::array<engine::Vector2, 4> pts{
        engine::Vector2{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
    FillPolygon(pts, color);
}

void Painter::FillRoundedRect(engine::Rect r, float radiusPx, engine::Color color) {
    const float radius = std::clamp(radiusPx, 0.0f, std::min(r.width, r.height) * 0.5f);
    if (radius < 0.5f) {
        FillRect(r, color);
        return;
    }
    constexpr int kSteps = 6;
    _scratch.clear();
    const std::array<engine::Vector2, 4> centres{
        engine::Vector2{r.xMax() - radius, r.yMax() - radius},
        {r.x + radius, r.yMax() - radius},
        {r.x + radius, r.y + radius},
        {r.xMax() - radius, r.y + radius}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int s = 0; s <= kSteps; ++s) {
            const float a =
                (static_cast<float>(corner) + static_cast<float>(s) / kSteps) * engine::kPi * 0.5f;
            _scratch.push_back(centres[static_cast<std::size_t>(corner)] +
                               engine::Vector2{std::cos(a), std::sin(a)} * radius);
        }
    }
    // FillPolygon takes a span of the scratch; copy so a nested use cannot alias it.
    const std::size_t count = _scratch.size();
    std::array<engine::Vector2, 4 * (kSteps + 1)> pts{};
    std::copy_n(_scratch.begin(), count, pts.begin());
    FillPolygon(std::span<const engine::Vector2>(pts.data(), count), color);
}

void Painter::FillVerticalGradient(engine::Rect r, engine::Color bottom, engine::Color top) {
    UseTexture(nullptr);
    const int base = static_cast<int>(_vertices.size());
    AddVertex({r.x, r.y}, ToSdl(bottom));
    AddVertex({r.x, r.yMax()}, ToSdl(top));
    AddVertex({r.xMax(), r.yMax()}, ToSdl(top));
    AddVertex({r.xMax(), r.y}, ToSdl(bottom));
    _indices.insert(_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void Painter::FillEdgeGlow(engine::Rect r, engine::Color color, int side) {
    UseTexture(nullptr);
    const SDL_Color on = ToSdl(color);
    const SDL_Color off = ToSdl(color, 0.0f);
    // Corners in order lower left, upper left, upper right, lower right.
    std::array<SDL_Color, 4> c{off, off, off, off};
    switch (side) {
        case 0:
            c = {on, on, off, off};
            break;
        case 1:
            c = {off, off, on, on};
            break;
        case 2:
            c = {on, off, off, on};
            break;
        default:
            c = {off, on, on, off};
            break;
    }
    const int base = static_cast<int>(_vertices.size());
    AddVertex({r.x, r.y}, c[0]);
    AddVertex({r.x, r.yMax()}, c[1]);
    AddVertex({r.xMax(), r.yMax()}, c[2]);
    AddVertex({r.xMax(), r.y}, c[3]);
    _indices.insert(_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

GlyphAtlas* Painter::Atlas(float sizePx) {
    const int size = std::clamp(static_cast<int>(std::lround(sizePx)), 4, 400);
    for (auto& a : _atlases) {
        if (a->SizePx() == size) {
            return a->Ok() ? a.get() : nullptr;
        }
    }
    if (_atlases.size() >= kMaxAtlases) {
        // Many sizes (a text tween): reuse the nearest rather than grow without end.
        GlyphAtlas* nearest = nullptr;
        for (auto& a : _atlases) {
            if (a->Ok() && (nearest == nullptr ||
                            std::abs(a->SizePx() - size) < std::abs(nearest->SizePx() - size))) {
                nearest = a.get();
            }
        }
        return nearest;
    }
    std::string error;
    _atlases.push_back(std::make_unique<GlyphAtlas>(_renderer, _fontPath, size, error));
    if (!error.empty() && _fontError.empty()) {
        _fontError = error;
        SDL_Log("%s", error.c_str());
    }
    return _atlases.back()->Ok() ? _atlases.back().get() : nullptr;
}

float Painter::MeasureText(std::string_view utf8, float sizePx) {
    GlyphAtlas* atlas = Atlas(sizePx);
    if (atlas == nullptr) {
        return 0.0f;
    }
    const float scale = sizePx / static_cast<float>(atlas->SizePx());
    float width = 0.0f;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::uint32_t cp = NextCodepoint(utf8, i);
        if (previous != 0) {
            width += static_cast<float>(atlas->Kerning(previous, cp)) * scale;
        }
        width += static_cast<float>(atlas->Get(cp).advance) * scale;
        previous = cp;
    }
    return width;
}

void Painter::DrawText(std::string_view utf8, engine::Vector2 anchor, float sizePx,
                       engine::Color color, TextAlign align) {
    GlyphAtlas* atlas = Atlas(sizePx);
    if (atlas == nullptr || color.a <= 0.0f || utf8.empty()) {
        return;
    }
    const float scale = sizePx / static_cast<float>(atlas->SizePx());
    float x = anchor.x;
    if (align != TextAlign::Left) {
        const float w = MeasureText(utf8, sizePx);
        x -= align == TextAlign::Center ? w * 0.5f : w;
    }
    UseTexture(atlas->Texture());
    const SDL_Color c = ToSdl(color);
    const float tw = static_cast<float>(atlas->TextureWidth());
    const float th = static_cast<float>(atlas->TextureHeight());
    const float top = anchor.y + static_cast<float>(atlas->LineHeight()) * scale;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::uint32_t cp = NextCodepoint(utf8, i);
        const GlyphAtlas::Glyph& g = atlas->Get(cp);
        if (previous != 0) {
            x += static_cast<float>(atlas->Kerning(previous, cp)) * scale;
        }
        previous = cp;
        if (g.present && cp != ' ') {
            const float w = static_cast<float>(g.source.w) * scale;
            const float h = static_cast<float>(g.source.h) * scale;
            const float u0 = static_cast<float>(g.source.x) / tw;
            const float v0 = static_cast<float>(g.source.y) / th;
            const float u1 = static_cast<float>(g.source.x + g.source.w) / tw;
            const float v1 = static_cast<float>(g.source.y + g.source.h) / th;
            const int base = static_cast<int>(_vertices.size());
            AddVertex({x, top}, c, {u0, v0});
            AddVertex({x + w, top}, c, {u1, v0});
            AddVertex({x + w, top - h}, c, {u1, v1});
            AddVertex({x, top - h}, c, {u0, v1});
            _indices.insert(_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        x += static_cast<float>(g.advance) * scale;
    }
}

}  // namespace platform::desktop
