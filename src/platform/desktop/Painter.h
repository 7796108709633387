#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Font.h"
#include "platform/desktop/GlyphAtlas.h"
#include "platform/desktop/ScaledCopies.h"
#include "platform/desktop/SurfaceCompositor.h"

namespace platform::desktop {

enum class TextAlign : std::uint8_t { Left, Center, Right };

// Where drawing landed on a target, as disjoint pixel rects (y down), so what was drawn can be
// cleared or shown again without touching the rest. Past its capacity it is one rect around all.
class Damage {
public:
    static constexpr std::size_t kCapacity = 48;
    void Clear() { _count = 0; }
    void Add(SDL_Rect rect);
    [[nodiscard]] std::span<const SDL_Rect> Rects() const { return {_rects.data(), _count}; }

private:
    std::array<SDL_Rect, kCapacity> _rects{};
    std::size_t _count = 0;
};

// A line of text laid out once: each glyph's picture and where it sits from the pen's start
// and the baseline, before rounding to pixels, so drawing it again anywhere lands exactly where
// laying it out afresh would. Keeps its storage across layouts.
struct GlyphRun {
    struct Quad {
        SDL_Texture* page;
        float pen;  // the pen from the line's start
        float x;    // the picture's left edge from the pen
        float top;  // its top edge above the baseline
        float w;
        float h;
        float u0, v0, u1, v1;  // in the page
    };
    std::vector<Quad> quads;
    float width = 0.0f;  // the advance of the whole line
    // Where the line starts to be aligned so at `x`.
    [[nodiscard]] float Left(float x, TextAlign align) const {
        return align == TextAlign::Left     ? x
               : align == TextAlign::Center ? x - width * 0.5f
                                            : x - width;
    }
    float baseline = 0.0f;  // above the line box's bottom edge
    bool valid = false;     // false: the face is missing, nothing is drawn
};

// The font files behind engine::Font. An empty display path sets everything in the body face.
struct FontFiles {
    std::string body;
    std::string display;
};

// Immediate 2D drawing on an SDL renderer in the engine's screen pixels (y up): convex or
// star-shaped polygons with a one-pixel feathered rim (the anti-aliasing; works on the software
// renderer too), gradients, textured quads and text from glyph atlases per face and size.
// Text in the display face takes what it lacks from the body face, and a box for what neither
// has. Geometry is batched per texture in buffers that keep their capacity, and glyphs are
// rasterised once, so a steady frame allocates nothing, even when its numbers change.
class Painter {
public:
    Painter(SDL_Renderer* renderer, FontFiles fonts);
    Painter(SDL_Renderer* renderer, std::string bodyFontPath)
        : Painter(renderer, FontFiles{std::move(bodyFontPath), {}}) {}
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Starts a frame on a target of this many pixels; `offset` moves everything (screen shake).
    void Begin(int widthPx, int heightPx, engine::Vector2 offset = {});
    void Flush();

    // A rect of one colour as FillPolygon draws it, turned or not (the confetti's slips). On
    // the software renderer a turned one is filled by the compositor: SDL's triangles shade its
    // fan and its feathered rim pixel by pixel, some microseconds a slip, and half a pixel off
    // where a GPU samples.
    void FillTurnedRect(std::span<const engine::Vector2, 4> points, engine::Color color);
    void FillPolygon(std::span<const engine::Vector2> points, engine::Color color);
    // The band between two outlines of the same vertex count (a rim that lets the inside show).
    void FillRing(std::span<const engine::Vector2> outer, std::span<const engine::Vector2> inner,
                  engine::Color color);
    // A round glow: `color` out to half the radius, fading to clear at the radius (particles).
    void FillSoftDot(engine::Vector2 centre, float radiusPx, engine::Color color);
    void FillRect(engine::Rect rect, engine::Color color);
    void FillRoundedRect(engine::Rect rect, float radiusPx, engine::Color color);
    // Colours at the bottom and the top edge.
    void FillVerticalGradient(engine::Rect rect, engine::Color bottom, engine::Color top);
    // Alpha fading from `color` at the given side of the rect to clear at the other.
    void FillEdgeGlow(engine::Rect rect, engine::Color color, int side /*0 l, 1 r, 2 b, 3 t*/);
    // A convex polygon cut from a texture: `uvs` (0..1, y down) for each point, the texels
    // tinted by `color`. The texture's own alpha is its edge, so no feather is added.
    void DrawTexturedPolygon(SDL_Texture* texture, std::span<const engine::Vector2> points,
                             std::span<const SDL_FPoint> uvs, engine::Color color);
    // `anchor` is the left/centre/right of the text's line box: its bottom edge in y. UTF-8;
    // a malformed byte shows as U+FFFD.
    // `scale` grows or shrinks the text drawn from the atlas of sizePx (a text's pop), so a
    // tweened scale makes no atlas of its own at every size it passes through.
    void DrawText(std::string_view utf8, engine::Vector2 anchor, float sizePx, engine::Color color,
                  TextAlign align = TextAlign::Left, engine::Font font = engine::Font::Body,
                  float scale = 1.0f);
    // DrawText in two steps: the layout, which a caller may keep while the string holds, and
    // the drawing. `sizePx * scale` is the size drawn.
    void LayoutText(std::string_view utf8, float sizePx, engine::Font font, float scale,
                    GlyphRun& run);
    void DrawRun(const GlyphRun& run, engine::Vector2 anchor, engine::Color color,
                 TextAlign align = TextAlign::Left);
    // An opaque rect of one colour with no feather, on pixel edges (y down): batched geometry
    // where the device draws it as fast as a fill.
    void FillFlat(SDL_Rect rect, SDL_Color color) { FillFlat(rect, color, color); }
    // The same, its colour running from `top` at the rect's top edge to `bottom` at its bottom.
    void FillFlat(SDL_Rect rect, SDL_Color top, SDL_Color bottom);
    // A rect of one colour on pixel edges (y down), opaque or not, with no feather: the flat
    // middle of a card between the pieces of its art. For the software renderer, where a
    // fill blends several times faster than a copy of art does.
    void FillPixels(SDL_Rect rect, SDL_Color color);
    // Once per frame, before drawing it: ages the software renderer's exact-size copies.
    void NextFrame();
    // The textures drawn from may be gone (the art was made again): forget their copies.
    void DropCopies();
    // Textured geometry SDL's software renderer drew on the screen so far: what it draws
    // there depends on the clip (its rasteriser starts from the clipped corner).
    [[nodiscard]] std::uint64_t TexturedOnScreen() const { return _texturedOnScreen; }
    // Draws SDL was given so far (geometry, copies without CPU pixels): what pixman does not
    // draw, so not into pixels drawn into through the compositor (SurfaceCompositor::DrawInto).
    [[nodiscard]] std::uint64_t SdlDraws() const { return _sdlGeometry + _copies.SdlShows(); }
    // See ScaledCopies::KeepUndamaged.
    void KeepUndamagedCopies(std::span<const SDL_Rect> damage) { _copies.KeepUndamaged(damage); }
    // Exact-size copies that look other than the art drawn straight (ScaledCopies::Inexact).
    [[nodiscard]] std::uint64_t InexactCopies() const { return _copies.Inexact(); }
    // The surface the software renderer draws the screen on (nullptr: none, or a GPU): large
    // copies, fills and text then go onto it through pixman while no render target is set.
    void SetScreenSurface(SDL_Surface* surface) { _direct.SetSurface(surface); }
    [[nodiscard]] SurfaceCompositor& Direct() { return _direct; }
    [[nodiscard]] const SurfaceCompositor& Direct() const { return _direct; }
    // Every primitive from now on adds where it landed to `damage`; nullptr stops.
    void TrackDamage(Damage* damage) { _damage = damage; }
    [[nodiscard]] float MeasureText(std::string_view utf8, float sizePx,
                                    engine::Font font = engine::Font::Body);
    // Height of one line of the face at this size (the line box of DrawText).
    [[nodiscard]] float LineHeight(float sizePx, engine::Font font = engine::Font::Body);
    // Set when the body font was missing; text then draws nothing.
    [[nodiscard]] const std::string& FontError() const { return _fontError; }
    // Glyph lookups and rasterisations over every atlas so far.
    [[nodiscard]] GlyphAtlas::Stats GlyphStats() const;

    // SDL_RenderGeometry calls so far: one per run of geometry on one texture.
    [[nodiscard]] std::uint64_t DrawCalls() const { return _drawCalls; }

    [[nodiscard]] int Width() const { return _width; }
    [[nodiscard]] engine::Vector2 Offset() const { return _offset; }
    [[nodiscard]] int Height() const { return _height; }

private:
    void UseTexture(SDL_Texture* texture);
    void AddVertex(engine::Vector2 p, SDL_Color c, SDL_FPoint uv = {0, 0});
    // On the software renderer, an upright textured quad that is stretched or tinted drawn
    // from its exact-size copy, else straight onto the screen when its texture's pixels are on
    // the CPU and its tint is one pixman draws exactly; false when neither (yet).
    bool CopyUpright(SDL_Texture* texture, std::span<const engine::Vector2> points,
                     std::span<const SDL_FPoint> uvs, SDL_Color color);
    // The vertices from `first` on, as damage.
    void NoteDamage(std::size_t first);
    // The part of `rect` on the target, as damage.
    void AddDamage(SDL_Rect rect);
    // The pixels around a drawing within these bounds (pixels, y down).
    void AddDamageAround(float x0, float y0, float x1, float y1);
    [[nodiscard]] SDL_FPoint ToTarget(engine::Vector2 p) const;
    struct Face {
        std::string path;
        bool tabularDigits = false;
        bool failed = false;
        std::vector<std::unique_ptr<GlyphAtlas>> atlases;
    };
    // The atlases a text of this face and size is set from.
    struct Faces {
        GlyphAtlas* primary = nullptr;
        GlyphAtlas* fallback = nullptr;
    };
    void Fail(Face& face, const std::string& error);
    GlyphAtlas* Atlas(Face& face, float sizePx);
    Faces FacesFor(engine::Font font, float sizePx);
    // Calls place(atlas, glyph, penX, scale) for each glyph of the line; returns its advance.
    template <typename Place>
    float Layout(std::string_view utf8, Faces faces, float sizePx, Place&& place);

    SDL_Renderer* _renderer;
    Face _body;
    Face _display;
    std::string _fontError;
    int _width = 0;
    int _height = 0;
    engine::Vector2 _offset;
    SDL_Texture* _texture = nullptr;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
    std::vector<engine::Vector2> _scratch;
    GlyphRun _run;  // DrawText's
    Damage* _damage = nullptr;
    std::uint64_t _texturedOnScreen = 0;
    std::uint64_t _sdlGeometry = 0;
    bool _software = false;  // SDL's software renderer
    SurfaceCompositor _direct;
    ScaledCopies _copies;
    std::uint64_t _drawCalls = 0;
};

}  // namespace platform::desktop
