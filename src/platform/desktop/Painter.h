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

namespace platform::desktop {

class GlyphAtlas;

enum class TextAlign : std::uint8_t { Left, Center, Right };

// Immediate 2D drawing on an SDL renderer in the engine's screen pixels (y up): convex or
// star-shaped polygons with a one-pixel feathered rim (the anti-aliasing; works on the software
// renderer too), gradients and text in DejaVu Sans from per-size glyph atlases. Geometry is
// batched per texture in buffers that keep their capacity, so a steady frame allocates nothing.
class Painter {
public:
    Painter(SDL_Renderer* renderer, std::string fontPath);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Starts a frame on a target of this many pixels; `offset` moves everything (screen shake).
    void Begin(int widthPx, int heightPx, engine::Vector2 offset = {});
    void Flush();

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
    // `anchor` is the left/centre/right of the text's baseline box: its bottom edge in y.
    void DrawText(std::string_view utf8, engine::Vector2 anchor, float sizePx, engine::Color color,
                  TextAlign align = TextAlign::Left);
    [[nodiscard]] float MeasureText(std::string_view utf8, float sizePx);
    // Set when a font was missing; text then draws nothing.
    [[nodiscard]] const std::string& FontError() const { return _fontError; }

    [[nodiscard]] int Width() const { return _width; }
    [[nodiscard]] int Height() const { return _height; }

private:
    void UseTexture(SDL_Texture* texture);
    void AddVertex(engine::Vector2 p, SDL_Color c, SDL_FPoint uv = {0, 0});
    [[nodiscard]] SDL_FPoint ToTarget(engine::Vector2 p) const;
    GlyphAtlas* Atlas(float sizePx);

    SDL_Renderer* _renderer;
    std::string _fontPath;
    std::string _fontError;
    int _width = 0;
    int _height = 0;
    engine::Vector2 _offset;
    SDL_Texture* _texture = nullptr;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
    std::vector<engine::Vector2> _scratch;
    std::vector<std::unique_ptr<GlyphAtlas>> _atlases;
};

}  // namespace platform::desktop
