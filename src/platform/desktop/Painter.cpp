/*
 * Turns shapes, textured polygons and text into pixels through SDL, in coordinates whose y axis
 * points up. Begin sets the target size and offset and empties the batch; shapes then append
 * vertices and indices, which go out in one SDL_RenderGeometry call when the texture changes or
 * Flush is called. On the software renderer, many shapes bypass the batch through _direct, _copies
 * or a plain SDL rectangle fill, and they flush first so the painting order holds. Text goes from
 * UTF-8 to codepoints, to glyphs from an atlas per face and size, to a run of quads that DrawRun
 * places on whole pixels. While _damage is set, drawing also records the target area it touches.
 */
#include "platform/desktop/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"

namespace platform::desktop {

namespace {
// Half the width of the soft rim, in pixels: one pixel from opaque to clear.
constexpr float kFeather = 0.5f;
// Limit per face, not for both together. Once it is reached, Atlas hands out the nearest size and
// Layout scales the glyphs to fit.
constexpr std::size_t kMaxAtlases = 12;

// A soft dot is solid out to its core, then fades to clear a feather past its radius.
float DotCore(float radiusPx) {
    // The second term is 0.6 * radius - 1 and wins above a radius of 10. A radius of 20 gives
    // max(10, 11) = 11, a radius of 4 gives max(2, 1.4) = 2, so a small dot keeps a core of half
    // its radius.
    return std::max(radiusPx * 0.5f, radiusPx - 1.0f - radiusPx * 0.4f);
}

SDL_Color ToSdl(engine::Color c, float alphaScale = 1.0f) {
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a * alphaScale)};
}

constexpr std::uint32_t kReplacement = 0xFFFD;

// Next codepoint of UTF-8 text. A malformed sequence (a stray continuation byte, a cut-off,
// overlong or surrogate encoding, beyond U+10FFFF) reads as U+FFFD and consumes only its first
// byte, so the text after it survives.
std::uint32_t NextCodepoint(std::string_view s, std::size_t& i) {
    // Needs i < s.size(). From here i stands just past the first byte, and it moves further only
    // when the whole sequence has proved valid.
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) {
        return b0;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    // The smallest codepoint that needs this many bytes; a smaller result is an overlong encoding.
    // C0 80 decodes to 0, below 0x80, and is refused.
    std::uint32_t least = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1Fu;
        least = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0Fu;
        least = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07u;
        least = 0x10000;
    } else {
        return kReplacement;
    }
    // Reads ahead with j so that a failure leaves i after the first byte, and the bytes behind it
    // are decoded again on their own.
    std::size_t j = i;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80) {
            return kReplacement;
        }
        // Each continuation byte adds six bits. For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3Fu);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return kReplacement;
    }
    i = j;
    return cp;
}

// Marks that shape their neighbour (joiners, variation selectors after an emoji) and control
// characters take no room rather than showing as boxes.
bool IsInvisible(std::uint32_t cp) {
    // Tab and newline fall below 0x20 as well. Layout turns a tab into a space before it asks
    // here, while a newline is skipped, so text stays on one line.
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || (cp >= 0x200B && cp <= 0x200F) ||
           cp == 0x2060 || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF ||
           (cp >= 0xE0000 && cp <= 0xE01EF);
}
}  // namespace

// Keeps the stored rects free of overlaps, in an array of fixed size. Empty rects are dropped at
// once.
void Damage::Add(SDL_Rect rect) {
    if (rect.w <= 0 || rect.h <= 0) {
        return;
    }
    // Overlapping rects are joined, and what a join newly overlaps too: shown again rect by
    // rect, a pixel in two would be blended twice.
    for (std::size_t i = 0; i < _count;) {
        if (SDL_HasIntersection(&rect, &_rects[i]) == SDL_TRUE) {
            SDL_UnionRect(&rect, &_rects[i], &rect);
            // The last rect fills the gap, so order is not kept. The scan starts over because the
            // grown rect may now reach ones it had already passed; each join shortens the list, so
            // this ends.
            _rects[i] = _rects[--_count];
            i = 0;
        } else {
            ++i;
        }
    }
    // With no slot left, the whole list and the new rect collapse into one bounding rect. This may
    // cover untouched pixels, but it loses no damage and cannot overlap another entry.
    if (_count == _rects.size()) {
        for (std::size_t i = 0; i < _count; ++i) {
            SDL_UnionRect(&rect, &_rects[i], &rect);
        }
        _count = 0;
    }
    _rects[_count++] = rect;
}

Painter::Painter(SDL_Renderer* renderer, FontFiles fonts)
    : _renderer(renderer), _direct(renderer), _copies(renderer, _direct) {
    _body.path = std::move(fonts.body);
    _display.path = std::move(fonts.display);
    // Equal digit advances keep a changing number from shifting sideways as its digits change.
    _display.tabularDigits = true;
    // Said at start, not at the first title: a missing face is an install fault.
    for (Face* face : {&_body, &_display}) {
        // An empty path is not reported here. For the display face it means "use the body face",
        // which FacesFor checks.
        if (face->path.empty()) {
            continue;
        }
        // Only tests that the file can be opened for reading. The font itself is opened by Atlas
        // when a size is first needed.
        if (std::FILE* file = std::fopen(face->path.c_str(), "rb")) {
            std::fclose(file);
        } else {
            Fail(*face, "cannot open font " + face->path);
        }
    }
    // Room set aside up front so that ordinary frames append without reallocating; the vectors can
    // still grow past it.
    _vertices.reserve(16384);
    _indices.reserve(32768);
    _scratch.reserve(256);
    _run.quads.reserve(256);
    _software = IsSoftwareRenderer(renderer);
}

void Painter::NextFrame() {
    _copies.NextFrame();
}

void Painter::DropCopies() {
    _copies.Clear();
}

Painter::~Painter() = default;

// Discards whatever is still batched without drawing it, so Flush has to run before the next
// Begin. The offset is added to positions by ToTarget, and the size is what AddDamage clips to.
void Painter::Begin(int widthPx, int heightPx, engine::Vector2 offset) {
    _width = widthPx;
    _height = heightPx;
    _offset = offset;
    _texture = nullptr;
    _vertices.clear();
    _indices.clear();
}

void Painter::Flush() {
    // Without indices nothing is drawn, and vertices left without them are dropped below. The
    // texture stays selected, so a caller can flush and go on adding geometry for it.
    if (!_indices.empty()) {
        // Counts textured geometry that reaches the screen itself through the software renderer; a
        // null render target means the window.
        if (_texture != nullptr && _software && SDL_GetRenderTarget(_renderer) == nullptr) {
            ++_texturedOnScreen;
        }
        ++_sdlGeometry;
        SDL_RenderGeometry(_renderer, _texture, _vertices.data(),
                           static_cast<int>(_vertices.size()), _indices.data(),
                           static_cast<int>(_indices.size()));
        ++_drawCalls;
    }
    _vertices.clear();
    _indices.clear();
}

// Must come before a caller takes the index of its first vertex, because the flush empties the
// vertex list and would make that index stale.
void Painter::UseTexture(SDL_Texture* texture) {
    if (texture != _texture) {
        Flush();
        _texture = texture;
    }
}

SDL_FPoint Painter::ToTarget(engine::Vector2 p) const {
    // Adds the offset and turns y over, since the target's y runs down. With a height of 720 and
    // no offset, y = 100 lands on 620.
    return SDL_FPoint{p.x + _offset.x, static_cast<float>(_height) - (p.y + _offset.y)};
}

void Painter::AddVertex(engine::Vector2 p, SDL_Color c, SDL_FPoint uv) {
    _vertices.push_back(SDL_Vertex{ToTarget(p), c, uv});
}

// Records the bounding box of the vertices from `first` to the end of the batch. Call it after
// adding a shape and before the next flush, which would take those vertices away.
void Painter::NoteDamage(std::size_t first) {
    if (_damage == nullptr || first >= _vertices.size()) {
        return;
    }
    float x0 = _vertices[first].position.x;
    float y0 = _vertices[first].position.y;
    float x1 = x0;
    float y1 = y0;
    for (std::size_t i = first + 1; i < _vertices.size(); ++i) {
        const SDL_FPoint p = _vertices[i].position;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    AddDamageAround(x0, y0, x1, y1);
}

void Painter::AddDamageAround(float x0, float y0, float x1, float y1) {
    // A NaN passes through std::clamp unchanged, and casting it to int is undefined, so it has to
    // be caught first.
    if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) {
        return;  // drawn nowhere
    }
    // Far off the screen is as good as just past its edge, and stays within an int.
    constexpr float kFar = 1e6f;
    x0 = std::clamp(x0, -kFar, kFar);
    y0 = std::clamp(y0, -kFar, kFar);
    x1 = std::clamp(x1, -kFar, kFar);
    y1 = std::clamp(y1, -kFar, kFar);
    // A pixel of margin: a scaled copy filters from its neighbours, a feathered rim reaches
    // half a pixel out.
    const int left = static_cast<int>(std::floor(x0)) - 1;
    // For y from 10.2 to 20.7 the top is 9 and the lower edge 22, giving a height of 13.
    const int top = static_cast<int>(std::floor(y0)) - 1;
    AddDamage(SDL_Rect{left, top, static_cast<int>(std::ceil(x1)) + 1 - left,
                       static_cast<int>(std::ceil(y1)) + 1 - top});
}

void Painter::AddDamage(SDL_Rect rect) {
    const SDL_Rect target{0, 0, _width, _height};
    // Clipped to the target, so a shape wholly outside adds nothing. A null _damage means that
    // nobody is collecting.
    SDL_Rect inside;
    if (_damage != nullptr && SDL_IntersectRect(&rect, &target, &inside) == SDL_TRUE) {
        _damage->Add(inside);
    }
}

// Takes target pixels with y running down, so neither the offset nor the flip of ToTarget applies.
// The edges have no soft rim, and two equal colours give a plain fill.
void Painter::FillFlat(SDL_Rect rect, SDL_Color top, SDL_Color bottom) {
    UseTexture(nullptr);
    const int base = static_cast<int>(_vertices.size());
    const auto x0 = static_cast<float>(rect.x);
    const auto y0 = static_cast<float>(rect.y);
    const auto x1 = static_cast<float>(rect.x + rect.w);
    const auto y1 = static_cast<float>(rect.y + rect.h);
    _vertices.push_back(SDL_Vertex{{x0, y0}, top, {0, 0}});
    _vertices.push_back(SDL_Vertex{{x1, y0}, top, {0, 0}});
    _vertices.push_back(SDL_Vertex{{x1, y1}, bottom, {0, 0}});
    _vertices.push_back(SDL_Vertex{{x0, y1}, bottom, {0, 0}});
    _indices.insert(_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    NoteDamage(static_cast<std::size_t>(base));
}

void Painter::FillPixels(SDL_Rect rect, SDL_Color color) {
    if (rect.w <= 0 || rect.h <= 0 || color.a == 0) {
        return;
    }
    // The fill below goes out at once, past the batch. Without this flush, shapes asked for
    // earlier would be drawn over it.
    Flush();  // what was batched lies under it
    constexpr int kFewestPixels = 64 * 64;
    if (_direct.Ready()) {
        // The order of choice is direct pixels, then a copy, then SDL's own fill. A copy is tried
        // only for a translucent rect of at least 4096 pixels, and when _copies.Fill returns false
        // the SDL fill still draws it.
        _direct.Fill(rect, color);
    } else if (color.a == 255 || rect.w * rect.h < kFewestPixels || !_copies.Fill(rect, color)) {
        SDL_SetRenderDrawBlendMode(_renderer,
                                   color.a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(_renderer, &rect);
        // Untextured SDL_RenderGeometry follows the renderer's draw blend mode. Left at NONE, the
        // fading rims of later shapes would overwrite the picture instead of blending into it.
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    }
    ++_drawCalls;
    AddDamage(rect);
}

namespace {
// Signed twice-area of a polygon: positive when counter-clockwise.
float TwiceArea(std::span<const engine::Vector2> points) {
    // The shoelace sum, closed by the modulo from the last point to the first. The unit square
    // (0,0), (1,0), (1,1), (0,1) adds up to 2.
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
        // Turning an edge a quarter to the right points outwards on a counter-clockwise polygon;
        // winding flips it for a clockwise one. Two coinciding points give a zero normal rather
        // than a division by zero.
        const engine::Vector2 d = b - a;
        const float len = d.Length();
        return len < 1e-6f ? engine::Vector2{} : engine::Vector2{d.y / len, -d.x / len} * winding;
    };
    const engine::Vector2 m =
        normal(points[(i + n - 1) % n], points[i]) + normal(points[i], points[(i + 1) % n]);
    const float len = m.Length();
    // The two normals cancel when the outline doubles back on itself. There is no direction to
    // push in, so the vertex stays put.
    if (len < 1e-6f) {
        return {};
    }
    // Dividing by half the length keeps the rim's width even along both edges. At a square corner
    // len is 1.414, so the offset is 0.5 / 0.707 = 0.707 along the diagonal, half a pixel on each
    // axis. The 0.35 caps it at about 1.43 pixels.
    return m / len * (kFeather / std::max(0.35f, len * 0.5f));
}
// Expects the first edge to be vertical, as in lower left, upper left, upper right, lower right.
// The comparison is exact, so the slightest turn makes the answer false.
bool Upright(std::span<const engine::Vector2> points) {
    return points.size() == 4 && points[0].x == points[1].x && points[2].x == points[3].x &&
           points[0].y == points[3].y && points[1].y == points[2].y;
}
}  // namespace

void Painter::FillTurnedRect(std::span<const engine::Vector2, 4> points, engine::Color color) {
    // Upright rects go straight to FillPolygon, which has its own rectangle paths for the software
    // renderer.
    if (_software && !Upright(points) && _direct.Ready() && color.a > 0.0f) {
        std::array<SDL_FPoint, 4> corners{};
        for (std::size_t i = 0; i < corners.size(); ++i) {
            corners[i] = ToTarget(points[i]);
        }
        Flush();  // what was batched lies under it
        // When FillConvex declines, control falls through to FillPolygon. The flush has already
        // happened by then, which costs a batch but keeps the order.
        if (_direct.FillConvex(corners, ToSdl(color))) {
            ++_drawCalls;
            const auto [x0, x1] =
                std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
            const auto [y0, y1] =
                std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
            AddDamageAround(x0, y0, x1, y1);
            return;
        }
    }
    FillPolygon(points, color);
}

// Both the core and the rim depend on the point order running once around the outline; either
// direction will do. The core is a fan from the mean of the points, so each edge must be visible
// from there, as in any convex polygon. Fewer than three points, no area or no alpha draws
// nothing.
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
    // Where this shape's vertices start. It goes back to 0 wherever the code below flushes,
    // because the list is empty then.
    std::size_t damageFrom = _vertices.size();
    // FeatherOffset needs the direction so that its offsets point outwards for either point order.
    const float winding = area > 0.0f ? 1.0f : -1.0f;
    engine::Vector2 centre{};
    for (const engine::Vector2 p : points) {
        centre += p;
    }
    centre = centre / static_cast<float>(n);
    const SDL_Color solid = ToSdl(color);
    const SDL_Color clear = ToSdl(color, 0.0f);

    // An upright rectangle's core is one quad from its top left corner: the software renderer
    // fills it as a rectangle instead of a fan of triangles.
    const bool upright = Upright(points);
    if (upright) {
        std::size_t first = 0;
        for (std::size_t i = 1; i < n; ++i) {
            const SDL_FPoint a = ToTarget(points[i]);
            const SDL_FPoint b = ToTarget(points[first]);
            // Compares in target coordinates, where the smallest y is the top; equal heights are
            // settled by the smaller x. For FillRect's points this picks index 1, the upper left
            // corner.
            if (a.y < b.y || (a.y == b.y && a.x < b.x)) {
                first = i;
            }
        }
        // Translucent on the software renderer: from a texture of its colour (see ScaledCopies).
        bool filled = false;
        if (_software && solid.a < 255) {
            // Subtracting the offset moves the corner inwards to where the solid core ends. A rect
            // from x = 10 to 110 has its core from 10.5 to 109.5, which the cut below turns into x
            // = 10 and a width of 99.
            const SDL_FPoint ca = ToTarget(points[first] - FeatherOffset(points, first, winding));
            const std::size_t opposite = (first + 2) % n;
            const SDL_FPoint cb =
                ToTarget(points[opposite] - FeatherOffset(points, opposite, winding));
            // Cut to whole pixels as SDL cuts a filled rect: its corner and size truncated.
            const SDL_Rect whole{
                static_cast<int>(std::min(ca.x, cb.x)), static_cast<int>(std::min(ca.y, cb.y)),
                static_cast<int>(std::fabs(cb.x - ca.x)), static_cast<int>(std::fabs(cb.y - ca.y))};
            constexpr int kFewestPixels = 64 * 64;
            // Direct filling has no smallest size. A core that truncates to no width or height
            // falls through and, since its area is 0, ends up as an ordinary quad.
            if (_direct.Ready() && whole.w > 0 && whole.h > 0) {
                Flush();  // what was batched lies under it
                damageFrom = 0;
                _direct.Fill(whole, solid);
                filled = true;
                ++_drawCalls;
                AddDamage(whole);
            } else if (whole.w * whole.h >= kFewestPixels) {
                Flush();
                damageFrom = 0;
                // May fail, and the core is then batched as a quad like any other. The flush stays
                // valid either way, as damageFrom already starts from the empty list.
                filled = _copies.Fill(whole, solid);
                if (filled) {
                    ++_drawCalls;
                    AddDamage(whole);
                }
            }
        }
        // Read after the possible flushes above, since the index must match the list as it is now.
        const int core = static_cast<int>(_vertices.size());
        // Adds the core's four corners starting from the top left one, or none if the core is
        // already on the target.
        for (std::size_t k = 0; k < n && !filled; ++k) {
            const std::size_t i = (first + k) % n;
            AddVertex(points[i] - FeatherOffset(points, i, winding), solid);
        }
        if (filled) {
            // the rim alone follows
        } else if (_software && solid.a == 255) {
            // SDL's software renderer blends every pixel of a filled quad, opaque or not; a
            // fill without blending is the same picture several times faster. Its place in
            // the order is kept: what was batched before it is drawn first.
            const SDL_FPoint a = _vertices[static_cast<std::size_t>(core)].position;
            // Two places on in a quad is the opposite corner, so these two span the core whichever
            // way the points run.
            const SDL_FPoint b = _vertices[static_cast<std::size_t>(core) + 2].position;
            // The core's corners served only to measure it. They leave before the flush, which
            // then sends just the earlier shapes.
            _vertices.resize(static_cast<std::size_t>(core));
            Flush();
            damageFrom = 0;
            const SDL_FRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                              std::fabs(b.y - a.y)};
            // Width and height are at least 1 here, so an opaque sliver such as a 0.7 pixel line
            // stays visible.
            if (_direct.Ready()) {
                // Cut to pixels as SDL cuts a filled rect.
                _direct.Fill(SDL_Rect{static_cast<int>(r.x), static_cast<int>(r.y),
                                      std::max(static_cast<int>(r.w), 1),
                                      std::max(static_cast<int>(r.h), 1)},
                             solid);
            } else {
                SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(_renderer, solid.r, solid.g, solid.b, solid.a);
                SDL_RenderFillRectF(_renderer, &r);
                // Back to blending before the rim is batched, since its fade depends on it.
                SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
            }
            ++_drawCalls;
            // Rounded outwards with a pixel to spare, so the area covers the fill however its
            // corner and size were cut.
            AddDamage(SDL_Rect{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                               static_cast<int>(std::ceil(r.w)) + 1,
                               static_cast<int>(std::ceil(r.h)) + 1});
        } else {
            _indices.insert(_indices.end(), {core, core + 1, core + 2, core, core + 2, core + 3});
        }
    }
    // Centre, then an inner and an outer ring: the core is a fan, the rim a strip that fades.
    const int base = static_cast<int>(_vertices.size());
    // Takes slot `base`, and the rings follow in pairs: inner i at base + 1 + 2i, outer i right
    // behind it. An upright shape never indexes the centre but still adds it, so both shapes share
    // this numbering.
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
        // An upright core has been drawn or indexed above. Adding the fan as well would blend a
        // translucent colour twice, so only the rim's two triangles per side are added.
        if (upright) {
            _indices.insert(_indices.end(), {inner, outer, nextOuter, inner, nextOuter, nextInner});
        } else {
            _indices.insert(_indices.end(), {base, inner, nextInner, inner, outer, nextOuter, inner,
                                             nextOuter, nextInner});
        }
    }
    // Covers the vertices added since damageFrom; a core filled outside the batch has reported its
    // own area.
    NoteDamage(damageFrom);
}

void Painter::FillSoftDot(engine::Vector2 centre, float radiusPx, engine::Color color) {
    // Written as a negated comparison so that a NaN radius is turned away too.
    if (color.a <= 0.0f || !(radiusPx > 0.05f)) {
        return;
    }
    if (_software && _direct.Ready()) {
        // SDL's software triangles would drop the fan's fade and alpha: an opaque disc.
        const SDL_FPoint at = ToTarget(centre);
        const float outer = radiusPx + kFeather;
        Flush();
        // The disc is solid to the core and clear at radius + 0.5, the same two radii the fan
        // below uses.
        _direct.SoftDot(at, DotCore(radiusPx), outer, ToSdl(color));
        ++_drawCalls;
        AddDamageAround(at.x - outer, at.y - outer, at.x + outer, at.y + outer);
        return;
    }
    UseTexture(nullptr);
    constexpr int kSides = 14;
    const SDL_Color solid = ToSdl(color);
    const SDL_Color clear = ToSdl(color, 0.0f);
    const float core = DotCore(radiusPx);
    const int base = static_cast<int>(_vertices.size());
    AddVertex(centre, solid);
    for (int i = 0; i < kSides; ++i) {
        // Spreads 14 points evenly around the circle. The last one joins the first through the
        // modulo in the index loop, so no point is stored twice.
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
    NoteDamage(static_cast<std::size_t>(base));
}

// Fills the band between two outlines matched point by point: outer[i] is joined to inner[i]. Both
// need the same number of points, and they should start at the same place and run the same way, or
// the strips cross over each other.
void Painter::FillRing(std::span<const engine::Vector2> outer,
                       std::span<const engine::Vector2> inner, engine::Color color) {
    const std::size_t n = outer.size();
    if (n < 3 || inner.size() != n || color.a <= 0.0f) {
        return;
    }
    const float outerArea = TwiceArea(outer);
    // The inner outline may shrink to nothing, which leaves a filled shape. Its feather offsets
    // are then zero, as it has no usable direction.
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
        // The signs are reversed from the outer edge: outwards from the hole is into the band,
        // which is solid, and inwards fades to clear.
        AddVertex(inner[i] + in, solid);
        AddVertex(inner[i] - in, clear);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const int a = base + static_cast<int>(i) * 4;
        const int b = base + static_cast<int>((i + 1) % n) * 4;
        // Three strips between neighbouring points: outer rim, solid band, inner rim. With four
        // points, i = 3 takes b back to `base` and closes the ring.
        for (int k = 0; k < 3; ++k) {
            _indices.insert(_indices.end(), {a + k, a + k + 1, b + k + 1, a + k, b + k + 1, b + k});
        }
    }
    NoteDamage(static_cast<std::size_t>(base));
}

void Painter::FillRect(engine::Rect r, engine::Color color) {
    // Starts lower left and goes up first, the order Upright recognises. Another starting edge
    // would lose the rectangle paths in FillPolygon.
    const std::array<engine::Vector2, 4> pts{
        engine::Vector2{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
    FillPolygon(pts, color);
}

void Painter::FillRoundedRect(engine::Rect r, float radiusPx, engine::Color color) {
    // Held to half the shorter side so that opposite corners cannot overlap: a radius of 20 on a
    // 100 by 30 rect becomes 15.
    const float radius = std::clamp(radiusPx, 0.0f, std::min(r.width, r.height) * 0.5f);
    if (radius < 0.5f) {
        FillRect(r, color);
        return;
    }
    constexpr int kSteps = 6;
    _scratch.clear();
    // Corner centres in the order upper right, upper left, lower left, lower right, matching the
    // quarter turns from angle 0 onwards. The outline therefore runs counter-clockwise.
    const std::array<engine::Vector2, 4> centres{
        engine::Vector2{r.xMax() - radius, r.yMax() - radius},
        {r.x + radius, r.yMax() - radius},
        {r.x + radius, r.y + radius},
        {r.xMax() - radius, r.y + radius}};
    for (int corner = 0; corner < 4; ++corner) {
        // Both ends of each arc are included, seven points a corner and 28 in all. At the largest
        // radius two arcs can meet in the same point, and FeatherOffset gives the edge between
        // them no normal.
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

// The colours sit on the corners and are blended across the quad. It has no soft rim, so bands
// stacked on a shared edge do not fade into what lies behind them.
void Painter::FillVerticalGradient(engine::Rect r, engine::Color bottom, engine::Color top) {
    UseTexture(nullptr);
    const int base = static_cast<int>(_vertices.size());
    AddVertex({r.x, r.y}, ToSdl(bottom));
    AddVertex({r.x, r.yMax()}, ToSdl(top));
    AddVertex({r.xMax(), r.yMax()}, ToSdl(top));
    AddVertex({r.xMax(), r.y}, ToSdl(bottom));
    _indices.insert(_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    NoteDamage(static_cast<std::size_t>(base));
}

// Full colour along one edge, fading to clear at the opposite one. Side 0 is left, 1 right, 2
// bottom, and other values mean top.
void Painter::FillEdgeGlow(engine::Rect r, engine::Color color, int side) {
    if (_software && _direct.Ready()) {
        Flush();
        const SDL_FPoint a = ToTarget({r.x, r.yMax()});
        const SDL_FPoint b = ToTarget({r.xMax(), r.y});
        const auto x0 = static_cast<int>(std::lround(a.x));
        const auto y0 = static_cast<int>(std::lround(a.y));
        // Each edge is rounded by itself and the size is their difference, so two bands sharing an
        // edge meet without gap or overlap. Edges at 10.4 and 20.6 give x = 10 and a width of 11.
        const SDL_Rect band{x0, y0, static_cast<int>(std::lround(b.x)) - x0,
                            static_cast<int>(std::lround(b.y)) - y0};
        if (band.w > 0 && band.h > 0) {
            _direct.Glow(band, ToSdl(color), side);
            ++_drawCalls;
            AddDamage(band);
        }
        return;
    }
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
    NoteDamage(static_cast<std::size_t>(base));
}

void Painter::DrawTexturedPolygon(SDL_Texture* texture, std::span<const engine::Vector2> points,
                                  std::span<const SDL_FPoint> uvs, engine::Color color) {
    // One texture coordinate is needed for each point; a mismatch draws nothing.
    const std::size_t n = points.size();
    if (texture == nullptr || n < 3 || uvs.size() != n || color.a <= 0.0f) {
        return;
    }
    // Selects the texture before any shortcut is tried, so the batched fallback at the end can
    // append for it directly.
    UseTexture(texture);
    const SDL_Color c = ToSdl(color);
    // An upright quad starts at its top left corner on the target: SDL's software renderer
    // then copies it as a rectangle instead of drawing two triangles.
    std::size_t first = 0;
    if (n == 4) {
        for (std::size_t i = 1; i < n; ++i) {
            const SDL_FPoint a = ToTarget(points[i]);
            const SDL_FPoint b = ToTarget(points[first]);
            if (a.y < b.y || (a.y == b.y && a.x < b.x)) {
                first = i;
            }
        }
    }
    // Its corners on whole pixels: the software renderer cuts a copy's rectangle to whole
    // pixels, so neighbouring pieces of a nine-slice would otherwise leave a seam between them.
    const bool upright = Upright(points);
    // True means the quad is dealt with, which includes one too thin to cover a pixel. False means
    // it still has to be batched below.
    if (upright && _software && CopyUpright(texture, points, uvs, c)) {
        return;
    }
    // Turned art onto the screen: pixman's bilinear blend of the art beats SDL's triangles.
    if (n == 4 && !upright && _software && _direct.Ready()) {
        const PixelImage* pixels = SurfaceCompositor::PixelsOf(texture);
        // Only art with its own colours goes this way; a page holding coverage alone is left to
        // the batch.
        if (pixels != nullptr && pixels->Format() == PIXMAN_a8r8g8b8) {
            std::array<SDL_FPoint, 4> corners{};
            std::array<SDL_FPoint, 4> texels{};
            for (std::size_t i = 0; i < 4; ++i) {
                corners[i] = ToTarget(points[i]);
                // Texture coordinates run from 0 to 1 and are turned into pixels of the art here:
                // 0.5 on a 64 pixel width becomes 32.
                texels[i] = {uvs[i].x * static_cast<float>(pixels->Width()),
                             uvs[i].y * static_cast<float>(pixels->Height())};
            }
            // Flush leaves _texture as it is, so if OverTurned declines, the vertices added below
            // still belong to this texture.
            Flush();
            if (_direct.OverTurned(*pixels, corners, texels, c)) {
                ++_drawCalls;
                const auto x = static_cast<int>(
                    std::floor(std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x})));
                const auto y = static_cast<int>(
                    std::floor(std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y})));
                const auto r = static_cast<int>(
                    std::ceil(std::max({corners[0].x, corners[1].x, corners[2].x, corners[3].x})));
                const auto b = static_cast<int>(
                    std::ceil(std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y})));
                AddDamage(SDL_Rect{x, y, r - x, b - y});
                return;
            }
        }
    }
    const int base = static_cast<int>(_vertices.size());  // after the copy's flush
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (first + k) % n;
        SDL_FPoint p = ToTarget(points[i]);
        if (upright) {
            // Rounding shared edges the same way makes neighbouring pieces meet: two pieces that
            // both end at 30.4 both land on 30.
            p = {std::round(p.x), std::round(p.y)};
        }
        _vertices.push_back(SDL_Vertex{p, c, uvs[i]});
    }
    // A fan from the first vertex, so the polygon has to be convex or at least wholly visible from
    // that corner.
    for (int i = 1; i + 1 < static_cast<int>(n); ++i) {
        _indices.insert(_indices.end(), {base, base + i, base + i + 1});
    }
    NoteDamage(static_cast<std::size_t>(base));
}

// Draws an upright quad as a rectangle copy. It returns true when nothing is left to do and false
// when the caller must batch the quad itself. It tries a kept copy first, then the texture's own
// pixels.
bool Painter::CopyUpright(SDL_Texture* texture, std::span<const engine::Vector2> points,
                          std::span<const SDL_FPoint> uvs, SDL_Color color) {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    // The bounds start at the wrong ends of 0 to 1 and close in on the quad's coordinates, which
    // are expected to lie within that range.
    float u0 = 1.0f;
    float v0 = 1.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const SDL_FPoint p = ToTarget(points[i]);
        x0 = i == 0 ? std::round(p.x) : std::min(x0, std::round(p.x));
        y0 = i == 0 ? std::round(p.y) : std::min(y0, std::round(p.y));
        x1 = i == 0 ? std::round(p.x) : std::max(x1, std::round(p.x));
        y1 = i == 0 ? std::round(p.y) : std::max(y1, std::round(p.y));
        u0 = std::min(u0, uvs[i].x);
        v0 = std::min(v0, uvs[i].y);
        u1 = std::max(u1, uvs[i].x);
        v1 = std::max(v1, uvs[i].y);
    }
    const SDL_Rect to{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                      static_cast<int>(y1 - y0)};
    if (to.w <= 0 || to.h <= 0) {
        return true;  // on whole pixels it covers none, as SDL's copy of it would
    }
    int tw = 0;
    int th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const auto fw = static_cast<float>(tw);
    const auto fh = static_cast<float>(th);
    // Cut from the texture as SDL cuts a quad's texels when it copies it: truncated.
    const int fromX = static_cast<int>(u0 * fw);
    const int fromY = static_cast<int>(v0 * fh);
    // The width is measured from the truncated start, then truncated itself. Texel edges at 10.5
    // and 20.25 give a start of 10 and a width of 10.
    const SDL_Rect from{fromX, fromY, static_cast<int>(u1 * fw - static_cast<float>(fromX)),
                        static_cast<int>(v1 * fh - static_cast<float>(fromY))};
    const bool exact = from.w == to.w && from.h == to.h;
    // Small pieces (most glyphs) copy fast enough; a copy of each would crowd out the big ones.
    // A copy held still is cheaper to blend than stretching or tinting again, with pixman too.
    constexpr int kFewestPixels = 64 * 64;
    const bool tinted = color.r != 255 || color.g != 255 || color.b != 255 || color.a != 255;
    // A kept copy pays off only when it saves stretching or tinting. An untinted piece at its own
    // size goes on to the direct path, whatever its area.
    if (to.w * to.h >= kFewestPixels && (tinted || !exact)) {
        Flush();
        // If no copy can be had, the direct path below gets its turn before the quad goes back to
        // the caller.
        if (_copies.Draw(texture, from, to, color)) {
            ++_drawCalls;
            AddDamage(to);
            return true;
        }
    }
    // Onto the screen from the texture's own pixels: pixman stretches and tints as it blends.
    const PixelImage* pixels = SurfaceCompositor::PixelsOf(texture);
    // Stretched coverage is refused here and goes back to the caller to be batched.
    if (pixels == nullptr || !_direct.Ready() || (!exact && pixels->Format() == PIXMAN_a8)) {
        return false;
    }
    Flush();
    // A coverage page holds no colour of its own, so the colour is laid through it; other pixels
    // bring theirs and are only tinted.
    if (pixels->Format() == PIXMAN_a8) {
        _direct.Tint(*pixels, from, to, color);
    } else {
        _direct.Over(*pixels, from, to, color);
    }
    ++_drawCalls;
    AddDamage(to);
    return true;
}

void Painter::Fail(Face& face, const std::string& error) {
    // Once per face: the file is not going to appear mid-game.
    face.failed = true;
    // A display face that fails only changes the look, as FacesFor then uses the body face.
    // Without the body face there is nothing to fall back on for other text, so that error is also
    // kept in _fontError.
    if (&face == &_display) {
        engine::Log::WarningFormat(
            "display font missing (%s): titles and numbers are set in the body font; install "
            "fonts-comfortaa",
            error.c_str());
    } else {
        _fontError = error;
        engine::Log::WarningFormat("%s: no text is drawn; install fonts-dejavu-core",
                                   error.c_str());
    }
}

// Finds or opens the atlas for a size rounded to whole pixels and held between 4 and 400. The
// result may have another size than asked for, so callers scale by its SizePx. It is null once the
// face has failed.
GlyphAtlas* Painter::Atlas(Face& face, float sizePx) {
    if (face.failed) {
        return nullptr;
    }
    const int size = std::clamp(static_cast<int>(std::lround(sizePx)), 4, 400);
    GlyphAtlas* nearest = nullptr;
    for (auto& a : face.atlases) {
        if (a->SizePx() == size) {
            return a.get();
        }
        // Strictly closer, so of two sizes equally far away the one opened first is kept.
        if (nearest == nullptr ||
            std::abs(a->SizePx() - size) < std::abs(nearest->SizePx() - size)) {
            nearest = a.get();
        }
    }
    if (face.atlases.size() >= kMaxAtlases) {
        return nearest;  // many sizes (a text tween): reuse the nearest rather than grow without
                         // end
    }
    std::string error;
    std::unique_ptr<GlyphAtlas> atlas =
        GlyphAtlas::Open(_renderer, face.path, size, face.tabularDigits, error);
    if (atlas == nullptr) {
        // Marks the face as failed, so later calls return early instead of trying the file and
        // logging again for each piece of text.
        Fail(face, error);
        return nullptr;
    }
    face.atlases.push_back(std::move(atlas));
    return face.atlases.back().get();
}

Painter::Faces Painter::FacesFor(engine::Font font, float sizePx) {
    // Looked up even for display text, where it supplies the glyphs the display face lacks. It may
    // be null, and the display face then works without a fallback.
    GlyphAtlas* body = Atlas(_body, sizePx);
    if (font == engine::Font::Display && !_display.path.empty()) {
        if (GlyphAtlas* display = Atlas(_display, sizePx)) {
            return {display, body};
        }
    }
    // The body face stands alone: it has no second face behind it, so a codepoint it lacks shows
    // as the hollow box.
    return {body, nullptr};
}

// Walks the text once, moving the pen, and hands each visible glyph to `place` with its position
// and scale. MeasureText and LayoutText share it, so measured and drawn widths follow the same
// rules. faces.primary must not be null.
template <typename Place>
float Painter::Layout(std::string_view utf8, Faces faces, float sizePx, Place&& place) {
    float x = 0.0f;
    std::uint32_t previous = 0;
    const GlyphAtlas* previousAtlas = nullptr;
    for (std::size_t i = 0; i < utf8.size();) {
        std::uint32_t cp = NextCodepoint(utf8, i);
        if (cp == '\t') {
            cp = ' ';
        } else if (IsInvisible(cp)) {
            // Leaves `previous` alone, so the letters on either side of an invisible mark are
            // still kerned as neighbours.
            continue;
        }
        GlyphAtlas* atlas = faces.primary;
        const GlyphAtlas::Glyph* glyph = atlas->Find(cp);
        if (glyph == nullptr && faces.fallback != nullptr) {
            if ((glyph = faces.fallback->Find(cp)) != nullptr) {
                atlas = faces.fallback;
            }
        }
        if (glyph == nullptr) {
            atlas = faces.primary;
            glyph = &atlas->Tofu();
        }
        // Makes up for the atlas having a whole or merely nearest size. Text at 19.5 uses the
        // atlas of size 20 and a scale of 0.975.
        const float scale = sizePx / static_cast<float>(atlas->SizePx());
        // Kerning pairs exist only within one face, so a change to or from the fallback gets none.
        // The first glyph has no previous atlas and is skipped the same way.
        if (atlas == previousAtlas) {
            x += static_cast<float>(atlas->Kerning(previous, cp)) * scale;
        }
        place(*atlas, *glyph, x, scale);
        x += static_cast<float>(glyph->advance) * scale;
        previous = cp;
        previousAtlas = atlas;
    }
    // The final pen position, which counts the advance of trailing spaces and not just the ink.
    return x;
}

float Painter::MeasureText(std::string_view utf8, float sizePx, engine::Font font) {
    const Faces faces = FacesFor(font, sizePx);
    if (faces.primary == nullptr) {
        return 0.0f;
    }
    return Layout(utf8, faces, sizePx, [](GlyphAtlas&, const GlyphAtlas::Glyph&, float, float) {});
}

float Painter::LineHeight(float sizePx, engine::Font font) {
    const Faces faces = FacesFor(font, sizePx);
    if (faces.primary == nullptr) {
        // Without a face the size itself stands in for the line height, so a caller's layout does
        // not collapse to zero.
        return sizePx;
    }
    return static_cast<float>(faces.primary->LineHeight()) * sizePx /
           static_cast<float>(faces.primary->SizePx());
}

GlyphAtlas::Stats Painter::GlyphStats() const {
    GlyphAtlas::Stats total;
    for (const Face* face : {&_body, &_display}) {
        for (const auto& a : face->atlases) {
            total.lookups += a->GetStats().lookups;
            total.rasterised += a->GetStats().rasterised;
        }
    }
    return total;
}

// Prepares text as quads relative to an anchor not yet known, so one run can be drawn at several
// places and colours. The run stays invalid, and DrawRun ignores it, for empty text, a scale that
// is not positive, or a missing face.
void Painter::LayoutText(std::string_view utf8, float sizePx, engine::Font font, float scale,
                         GlyphRun& run) {
    run.quads.clear();
    run.width = 0.0f;
    run.baseline = 0.0f;
    run.valid = false;
    if (utf8.empty() || !(scale > 0.0f)) {
        return;
    }
    // Chosen by the unscaled size, so a pop animation stretches one atlas instead of opening one
    // per step. Size 20 at scale 1.5 lays out at 30 with glyphs of size 20 and k = 1.5.
    const Faces faces = FacesFor(font, sizePx);
    if (faces.primary == nullptr) {
        return;
    }
    const float drawnPx = sizePx * scale;
    // Every face stands on the line's baseline: the primary face's descent above the anchor.
    const GlyphAtlas& line = *faces.primary;
    // With a line height of 24, an ascent of 19 and an atlas of size 20, text drawn at 40 has its
    // baseline 5 * 40 / 20 = 10 above the anchor.
    run.baseline = static_cast<float>(line.LineHeight() - line.Ascent()) * drawnPx /
                   static_cast<float>(line.SizePx());
    run.width = Layout(utf8, faces, drawnPx,
                       [&](GlyphAtlas& atlas, const GlyphAtlas::Glyph& g, float penX, float k) {
                           // A space has no picture and needs no quad; Layout still adds its
                           // advance to the width.
                           if (g.page == nullptr) {
                               return;
                           }
                           const auto page = static_cast<float>(atlas.PageSize());
                           const float u0 = static_cast<float>(g.source.x) / page;
                           const float v0 = static_cast<float>(g.source.y) / page;
                           const float u1 = static_cast<float>(g.source.x + g.source.w) / page;
                           const float v1 = static_cast<float>(g.source.y + g.source.h) / page;
                           run.quads.push_back(GlyphRun::Quad{
                               g.page, penX, static_cast<float>(g.offsetX) * k,
                               static_cast<float>(g.top) * k, static_cast<float>(g.source.w) * k,
                               static_cast<float>(g.source.h) * k, u0, v0, u1, v1});
                       });
    run.valid = true;
}

void Painter::DrawRun(const GlyphRun& run, engine::Vector2 anchor, engine::Color color,
                      TextAlign align) {
    if (!run.valid || color.a <= 0.0f) {
        return;
    }
    const float left = run.Left(anchor.x, align);
    const SDL_Color c = ToSdl(color);
    const float baseline = anchor.y + run.baseline;
    const bool direct = _software && _direct.Ready();
    for (const GlyphRun::Quad& q : run.quads) {
        // On whole pixels, as the glyph was rasterised: crisp, and on the software renderer a
        // rectangle copy rather than two textured triangles.
        const float x = std::round(left + q.pen + q.x + _offset.x) - _offset.x;
        // The offset is included in the rounding and taken off again, because ToTarget adds it
        // back. With an offset of 0.4, a top of 10.3 becomes 10.6 and lands on a whole pixel at
        // 11.
        const float top = std::round(baseline + q.top + _offset.y) - _offset.y;
        const PixelImage* pixels = direct ? SurfaceCompositor::PixelsOf(q.page) : nullptr;
        if (pixels != nullptr && pixels->Format() == PIXMAN_a8) {
            const auto pw = static_cast<float>(pixels->Width());
            const auto ph = static_cast<float>(pixels->Height());
            // Undoes the division by the page size in LayoutText. Rounding is needed because a
            // float product can fall just short of the whole number, and truncating would lose a
            // texel.
            const SDL_Rect from{static_cast<int>(std::lround(q.u0 * pw)),
                                static_cast<int>(std::lround(q.v0 * ph)),
                                static_cast<int>(std::lround((q.u1 - q.u0) * pw)),
                                static_cast<int>(std::lround((q.v1 - q.v0) * ph))};
            // At the size it was rasterised: tinted through its coverage; popping, through its
            // coverage stretched.
            Flush();
            const SDL_FPoint at = ToTarget({x, top});
            // Holds when k was exactly 1, since the quad's size is then the unscaled source size.
            if (static_cast<float>(from.w) == q.w && static_cast<float>(from.h) == q.h) {
                const SDL_Rect to{static_cast<int>(std::lround(at.x)),
                                  static_cast<int>(std::lround(at.y)), from.w, from.h};
                _direct.Tint(*pixels, from, to, c);
                AddDamage(to);
            } else {
                _direct.TintStretched(*pixels, from, SDL_FRect{at.x, at.y, q.w, q.h}, c);
                const auto left = static_cast<int>(std::floor(at.x));
                const auto upper = static_cast<int>(std::floor(at.y));
                // Measured from the rounded-down corner to the rounded-up far edge, so partly
                // covered pixels count too.
                AddDamage({left, upper, static_cast<int>(std::ceil(at.x + q.w)) - left,
                           static_cast<int>(std::ceil(at.y + q.h)) - upper});
            }
            continue;
        }
        // Flushes only when the page changes, so a run of glyphs from one page goes out as a
        // single draw.
        UseTexture(q.page);
        const int base = static_cast<int>(_vertices.size());
        AddVertex({x, top}, c, {q.u0, q.v0});
        AddVertex({x + q.w, top}, c, {q.u1, q.v0});
        // The lower edge: y points up here, so the quad's height is subtracted from its top.
        AddVertex({x + q.w, top - q.h}, c, {q.u1, q.v1});
        AddVertex({x, top - q.h}, c, {q.u0, q.v1});
        _indices.insert(_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        NoteDamage(static_cast<std::size_t>(base));
    }
}

void Painter::DrawText(std::string_view utf8, engine::Vector2 anchor, float sizePx,
                       engine::Color color, TextAlign align, engine::Font font, float scale) {
    // Checked before the layout so that invisible text rasterises no glyphs.
    if (color.a <= 0.0f) {
        return;
    }
    // Reuses _run to keep its storage between calls; each call overwrites the last. If the layout
    // fails, the run is invalid and DrawRun returns at once.
    LayoutText(utf8, sizePx, font, scale, _run);
    DrawRun(_run, anchor, color, align);
}

}  // namespace platform::desktop
